// The window's side of the canvas chrome: pick lists, plugins and library
// imports.

#include "ui/boards/canvas/chrome/chrome_ops.hpp"

#include <fmt/core.h>

#include <fstream>
#include <sstream>

#include "ombrix/canvas/canvas_assets.hpp"
#include "ombrix/canvas/svg_to_pdf.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/drawing/canvas_conversion.hpp"
#include "ombrix/plugins/canvas_run.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/canvas/chrome/plugin_runs.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// The first line of a note's body that is not blank, trimmed, cut to 48
// characters.
std::string excerpt_of(std::string_view body) {
    // Goes through the body line by line; `body` is a view, so dropping a line only moves its
    // start and copies nothing. For "\n  \nHello\nmore" the first two lines trim to nothing and
    // "Hello" is returned.
    while (!body.empty()) {
        auto end = body.find('\n');
        std::string_view line = core::trim(body.substr(0, end));
        if (!line.empty()) {
            // `i` counts bytes and `n` counts characters, so the cut never falls inside a
            // well-formed UTF-8 sequence: 48 characters of three bytes each end at byte 144. The
            // step is at least 1, so a byte for which no length is reported cannot hold the loop
            // in place.
            std::size_t i = 0;
            for (int n = 0; n < 48 && i < line.size(); ++n) {
                i += std::max<std::size_t>(
                    1, core::utf8_sequence_length(static_cast<unsigned char>(line[i])));
            }
            // A line can end in a lead byte that promises more bytes than are left. With two bytes
            // left and a promised length of three, `i` runs one past the end, and the `min` brings
            // it back.
            return std::string(line.substr(0, std::min(i, line.size())));
        }
        // This must come before the prefix is removed: `npos + 1` wraps to 0, so a last line that
        // is blank and has no newline would never be dropped and the loop would not end.
        if (end == std::string_view::npos) break;
        body.remove_prefix(end + 1);
    }
    return {};
}

bool is_image(vault::NodeType type) {
    return type == vault::NodeType::Image;
}

// Rebuilds both lists from nothing and stores the tree generation with them, so that
// refresh_canvas_pick_lists can tell with one comparison whether they are out of date.
void fill_pick_lists(const AppWindow& w, CanvasBoard& board) {
    CanvasChromeState& chrome = board.chrome;
    chrome.note_picks.clear();
    chrome.image_picks.clear();
    chrome.picks_generation = w.vault.tree_generation();
    // Without a cached note list the note picker stays empty, while the images below are still
    // collected.
    if (auto notes = w.vault.cached_notes_in_tree_order()) {
        for (const vault::TreeNoteEntry& note : *notes) {
            // `string()` gives the platform's narrow encoding, which need not be UTF-8; such a
            // name is replaced by the tree node's own.
            std::string name = note.node->path.stem().string();
            if (!core::is_valid_utf8(name)) name = note.node->name;
            chrome.note_picks.push_back(
                {.name = std::move(name),
                 .excerpt = note.entry ? excerpt_of(note.entry->body()) : std::string(),
                 .path = note.node->rel_path.generic_string()});
        }
    }
    for (const vault::FileTreeNode& file : w.vault.collect_files()) {
        if (!is_image(file.node_type)) continue;
        chrome.image_picks.push_back({.name = file.name, .path = file.rel_path.generic_string()});
    }
}

// Holds at most one of the two: a copied library file is returned before the text is looked at.
// With neither set there is nothing to import, and the caller says so.
struct ImportSource {
    std::optional<std::string> text;  // library text from the clipboard
    std::optional<fs::path> file;     // or a copied library file
};

ImportSource clipboard_import_source(const AppWindow& w) {
    ImportSource source;
    if (!w.env.clipboard) return source;
    auto item = w.env.clipboard->read();
    if (!item) return source;
    // Files come before text, and the first path with the library extension wins: of "a.png" and
    // "b.excalidrawlib" copied together, the second is taken. Other copied files are passed over,
    // and the search then falls back to the text.
    for (const ClipboardEntry& entry : item->entries) {
        if (auto* files = std::get_if<ClipboardFilePaths>(&entry)) {
            for (const fs::path& p : files->paths) {
                if (p.extension() == ".excalidrawlib") {
                    source.file = p;
                    return source;
                }
            }
        }
    }
    source.text = item->text();
    return source;
}

// Reads a library file whole, refusing one over the import limit before
// reading it.
core::Result<std::string> read_library_file(const fs::path& path, bool zh) {
    // The `error_code` form reports a missing or inaccessible file as a value, so no exception
    // leaves the background task this runs in.
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        return core::fail(fmt::format(
            fmt::runtime(zh ? "无法读取素材包文件 {}: {}" : "Cannot read the library file {}: {}"),
            path.filename().string(), ec.message()));
    }
    // A file of exactly the limit still passes. A megabyte is 1024 * 1024 bytes here, so a size of
    // 3670016 bytes is shown as 3.5 MB.
    if (size > canvas::kMaxAssetLibraryBytes) {
        return core::fail(fmt::format(
            fmt::runtime(
                zh ? "素材包过大（{:.1f} MB），最多导入 {} MB"
                   : "The library is too large ({:.1f} MB); at most {} MB can be imported"),
            static_cast<double>(size) / (1024.0 * 1024.0),
            canvas::kMaxAssetLibraryBytes / (1024 * 1024)));
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    // A file that could not be opened has its fail bit set without the end-of-file bit, which this
    // test catches. An empty file passes and yields empty text, leaving the verdict to the parser.
    if (!in && !in.eof()) {
        return core::fail(fmt::format(
            fmt::runtime(zh ? "无法读取素材包文件 {}" : "Cannot read the library file {}"),
            path.filename().string()));
    }
    return out.str();
}

// Writes an export of the canvas into the vault's "_exports" folder as
// "<canvas stem>.<extension>", under a free name (a number is added rather
// than replacing an earlier export), and says how it went. The drawing
// made from the canvas is a document to work on: it goes to the vault's
// root folder as "<stem>-手绘批注.draw" ("<stem>-sketch.draw" in English),
// also under a free name, and opens.
void write_canvas_export(AppWindow& w, const fs::path& canvas, std::string_view extension,
                         const core::Result<std::string>& bytes, WindowCx& cx) {
    // Conversion errors arrive here as a value, so the PDF callback and the direct formats share
    // one way of reporting failure, and no file is made for a failed export.
    if (!bytes) {
        set_status(w, LocalText{fmt::format("导出白板失败: {}", bytes.error().message()),
                                fmt::format("Canvas export failed: {}", bytes.error().message())});
        return;
    }
    const bool zh = prefers_chinese(w.appearance->locale);
    std::string stem = canvas.stem().string();
    if (stem.empty()) stem = zh ? "白板" : "Canvas";
    // This one flag decides the folder, the name and whether the result opens. In English
    // "Plan.canvas" exported as "svg" asks for "Plan" in "_exports", and as "draw" for
    // "Plan-sketch" in the root folder.
    const bool drawing = extension == "draw";
    const fs::path folder = drawing ? w.vault.root() : w.vault.root() / "_exports";
    auto written = w.vault.create_file_with_ext(
        folder, drawing ? fmt::format(fmt::runtime(zh ? "{}-手绘批注" : "{}-sketch"), stem) : stem,
        extension, *bytes);
    if (!written) {
        set_status(w,
                   LocalText{fmt::format("导出白板失败: {}", written.error().message()),
                             fmt::format("Canvas export failed: {}", written.error().message())});
        return;
    }
    std::error_code ec;
    // The path is made relative only for the message; if that fails, the full path is shown and
    // the export still counts as done.
    fs::path shown = fs::relative(*written, w.vault.root(), ec);
    const std::string name = (ec ? *written : shown).generic_string();
    if (drawing) {
        // The status is set after the file is opened, so that this message is the last one written
        // here.
        open_file_by_path_internal(w, *written, vault::NodeType::Drawing, cx);
        set_status(w, LocalText{fmt::format("已生成手绘批注草图 {}", name),
                                fmt::format("Made the drawing {}", name)});
        return;
    }
    set_status(w, LocalText{fmt::format("已导出白板 {}", name),
                            fmt::format("Exported the canvas to {}", name)});
}

}  // namespace

fs::path canvas_plugins_folder(const AppWindow& w) {
    return plugins::canvas_plugin_folder(w.vault.root());
}

void refresh_canvas_plugins(const AppWindow& w, CanvasBoard& board, bool force) {
    fs::path folder = canvas_plugins_folder(w);
    // `plugin_folder` has no value before the first listing and so differs from every path, even
    // an empty one: the first call always lists.
    if (!force && board.chrome.plugin_folder == folder) return;
    board.chrome.plugins = plugins::discover_vault_plugins(folder);
    board.chrome.plugin_folder = folder;
}

void refresh_canvas_pick_lists(const AppWindow& w, CanvasBoard& board, bool force) {
    const canvas::BoardMenus& menus = board.model.menus();
    const bool open = menus.note_picker_open || menus.image_picker_open;
    // If the lists were filled at generation 7 and the tree is now at 8, an open picker is
    // refilled. Closed pickers keep their old rows, which costs nothing to leave since
    // toggle_canvas_menu fills them on opening.
    if (force || (open && board.chrome.picks_generation != w.vault.tree_generation())) {
        fill_pick_lists(w, board);
    }
}

void toggle_canvas_menu(AppWindow& w, CanvasBoard& board, canvas::BoardMenu menu, WindowCx&) {
    // Read before the toggle, since afterwards the answer is reversed. Closing a menu thus skips
    // the vault scan, and an opening one has its rows before it is first shown.
    bool opening = !board.model.menus().is_open(menu);
    if (opening &&
        (menu == canvas::BoardMenu::NotePicker || menu == canvas::BoardMenu::ImagePicker)) {
        fill_pick_lists(w, board);
    }
    // Forced, because the folder's path can be unchanged while the plugins in it are not.
    if (opening && menu == canvas::BoardMenu::PluginMenu) refresh_canvas_plugins(w, board, true);
    board.model.toggle_menu(menu);
}

void run_canvas_plugin(AppWindow& w, CanvasBoard& board, std::string_view id, WindowCx& cx) {
    // The run goes to the background pool and is applied to the window's
    // board when it ends; the engines bound its time themselves.
    if (&board != canvas_board(w)) return;
    start_canvas_plugin_run(w, id, "", cx);
}

void export_canvas(AppWindow& w, CanvasBoard& board, std::string_view extension, WindowCx& cx) {
    board.model.close_menus();
    // `loaded_path` supplies the export's name, so a board without one cannot be exported. The
    // menus are already closed by then.
    if (board.loaded_path.empty()) {
        set_status(w, LocalText{"导出白板失败: 没有打开的白板",
                                "Canvas export failed: no canvas is open"});
        return;
    }
    const canvas::CanvasDocument& doc = board.model.document();
    std::string ext(extension);
    if (ext == "pdf") {
        set_status(w, LocalText{"正在导出白板 PDF…", "Exporting the canvas as PDF…"});
        fs::path canvas = board.loaded_path;
        // The SVG is made now and the path copied, so the background conversion never touches the
        // live model: edits made meanwhile stay out of the PDF, and opening another canvas does
        // not change its name.
        cx.background([svg = doc.to_svg()] { return canvas::svg_to_pdf_bytes(svg); },
                      [canvas](AppWindow& w, core::Result<std::string> pdf, WindowCx& c) {
                          write_canvas_export(w, canvas, "pdf", pdf, c);
                          // The callback runs later, outside the click that began the export, so
                          // it asks for the redraw that shows the new status itself.
                          c.notify();
                      })
            .detach();
        return;
    }
    core::Result<std::string> text;
    if (ext == "svg") {
        text = doc.to_svg();
    } else if (ext == "mmd") {
        text = doc.to_mermaid_flowchart();
    } else if (ext == "md") {
        text = doc.to_markdown_outline();
    } else if (ext == "draw") {
        text = drawing::from_canvas_document(doc).to_json_pretty();
    } else {
        // Any other extension falls back to the canvas format, and `ext` is reset with it so that
        // the file's name matches its content.
        ext = "canvas";
        text = doc.to_json_pretty();
    }
    write_canvas_export(w, board.loaded_path, ext, text, cx);
}

void paste_asset_library(AppWindow&, CanvasBoard& board, std::string text, WindowCx& cx) {
    CanvasBoard* b = &board;
    cx.background(
          [text = std::move(text)] { return canvas::parse_excalidrawlib_json(text); },
          [b](AppWindow& w, core::Result<std::vector<canvas::CanvasAssetItem>> items, WindowCx& c) {
              // The pointer is compared before it is used, so a result meant for a board that has
              // left the slot is dropped without touching that board.
              if (canvas_board(w) != b) return;
              if (items) {
                  b->model.insert_asset_items(*items);
              } else {
                  b->model.show_asset_notice(
                      fmt::format(
                          fmt::runtime(prefers_chinese(w.appearance->locale) ? "导入失败: {}"
                                                                             : "Import failed: {}"),
                          items.error().message()),
                      true);
              }
              // No window is at hand in this callback, so changes are written out and redrawn but
              // keyboard focus stays where it is.
              drain_canvas_board(w, nullptr, c);
          })
        .detach();
}

void import_asset_library_from_clipboard(AppWindow& w, CanvasBoard& board, WindowCx& cx) {
    if (board.chrome.importing) return;
    // The clipboard is read here, before the background task starts, which then works on its own
    // copy of the source.
    ImportSource source = clipboard_import_source(w);
    const bool zh = prefers_chinese(w.appearance->locale);
    if (!source.file && !source.text) {
        board.model.show_asset_notice(zh ? "剪贴板暂无 .excalidrawlib JSON 文本"
                                         : "The clipboard holds no .excalidrawlib JSON text");
        return;
    }
    // Set only once there is something to import. Were it set before the check above, that early
    // return would leave it on and block every later press.
    board.chrome.importing = true;
    board.model.show_asset_notice(zh ? "正在导入 .excalidrawlib 素材…"
                                     : "Importing the .excalidrawlib library…");
    CanvasBoard* b = &board;
    cx.background(
          [source = std::move(source), zh]() -> core::Result<std::vector<canvas::CanvasAssetItem>> {
              // One of the two is known to be set by now, so without a file the text can be
              // dereferenced. A file that cannot be read ends here with its own message, worded in
              // the language chosen at the press.
              if (source.file) {
                  auto text = read_library_file(*source.file, zh);
                  if (!text) return std::unexpected(text.error());
                  return canvas::parse_excalidrawlib_json(*text);
              }
              return canvas::parse_excalidrawlib_json(*source.text);
          },
          [b](AppWindow& w, core::Result<std::vector<canvas::CanvasAssetItem>> items, WindowCx& c) {
              // The board lives as long as the window; a board swapped out
              // meanwhile (tests) takes nothing.
              if (canvas_board(w) != b) return;
              // Cleared ahead of the branch, so a failed import allows another press just as a
              // successful one does.
              b->chrome.importing = false;
              const bool chinese = prefers_chinese(w.appearance->locale);
              if (items) {
                  // Counted before the move, after which the vector's size can no longer be relied
                  // on.
                  const std::size_t count = items->size();
                  b->model.add_imported_assets(std::move(*items));
                  if (!chinese) {
                      b->model.show_asset_notice(
                          fmt::format("Imported {} .excalidrawlib items", count));
                  }
              } else {
                  b->model.show_asset_notice(
                      fmt::format(fmt::runtime(chinese ? "导入失败: {}" : "Import failed: {}"),
                                  items.error().message()),
                      true);
              }
              drain_canvas_board(w, nullptr, c);
          })
        .detach();
}

}  // namespace ombrix::app
