/*
 * Turns the source strings of parsed blocks into text to show and paths to open, keeping no state
 * between calls. classify_embed sorts an embed by its ending and leaves the picture endings to
 * is_image_target. Questions about the disk go through the callbacks of ImageLookup, so the
 * functions here open no file themselves.
 */
#include "ui/preview/rich_blocks_model.hpp"

#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/table_cells.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// The tab goes before each cell but the first, so an empty cell still holds its column.
void join_tabs(std::string& out, const std::vector<std::string>& cells) {
    for (size_t j = 0; j < cells.size(); ++j) {
        if (j > 0) out += '\t';
        // What is appended is the result of shown_table_cell, not the stored cell string.
        out += markdown::shown_table_cell(cells[j]);
    }
}

}  // namespace

std::string table_as_tsv(const markdown::BlockKind::Table& table) {
    std::string out;
    bool first = true;
    auto line = [&](const std::vector<std::string>& cells) {
        // A flag and not out.empty(), because a first line made of one empty cell leaves the text
        // empty and still needs a line break after it.
        if (!first) out += '\n';
        first = false;
        join_tabs(out, cells);
    };
    if (!table.header.empty()) line(table.header);
    for (const auto& row : table.rows) line(row);
    return out;
}

std::string_view table_cell(const std::vector<std::string>& row, size_t j) {
    // The view points into the row's own string and must not outlive it.
    return j < row.size() ? std::string_view(row[j]) : std::string_view();
}

bool is_image_target(std::string_view src) {
    const std::string lower = core::to_lower(core::trim(src));
    for (std::string_view ext : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".svg"}) {
        if (lower.ends_with(ext)) return true;
    }
    return false;
}

EmbedKind classify_embed(std::string_view src) {
    if (src.ends_with(".draw")) return EmbedKind::Drawing;
    if (src.ends_with(".canvas")) return EmbedKind::Canvas;
    if (src.ends_with(".base")) return EmbedKind::Base;
    if (is_image_target(src)) return EmbedKind::Image;
    return EmbedKind::Note;
}

fs::path board_card_path(const fs::path& root, std::string_view src) {
    const std::string_view s = core::trim(src);
    if (!s.empty() && s.front() == '/') return fs::path(std::string(s));
    return root / std::string(s);
}

NoteEmbedRef note_embed_ref(std::string_view src) {
    std::string_view t = core::trim(src);
    while (t.ends_with(".md")) t.remove_suffix(3);
    NoteEmbedRef ref;
    ref.key = std::string(t);
    const size_t hash = t.find('#');
    // Without a "#" the position is npos and substr takes the whole text. "Plan#" gives the name
    // "Plan" and a fragment that is present but empty, which differs from no fragment.
    ref.name = std::string(core::trim(t.substr(0, hash)));
    if (hash != std::string_view::npos) ref.fragment = std::string(t.substr(hash + 1));
    return ref;
}

std::vector<std::string> transclusion_texts(std::span<const markdown::Block* const> blocks,
                                            const std::optional<std::string>& fragment) {
    // The empty test must come before front(), which is undefined on an empty string.
    const bool block_ref = fragment && !fragment->empty() && fragment->front() == '^';
    std::vector<std::string> out;
    for (const markdown::Block* b : blocks) {
        std::string text = b->text;
        if (block_ref) {
            // The search goes on at the same position after an erase, since the rest of the text
            // has moved up to it.
            for (size_t at = text.find(*fragment); at != std::string::npos;
                 at = text.find(*fragment, at)) {
                text.erase(at, fragment->size());
            }
            text = std::string(core::trim(text));
        }
        // Trimming here only tests for blank text; outside a block reference the text is kept with
        // its outer spaces.
        if (core::trim(text).empty()) continue;
        out.push_back(std::move(text));
    }
    return out;
}

std::optional<fs::path> resolve_image_path(std::string_view src, const ImageLookup& lookup) {
    auto usable = [&](const fs::path& p) { return lookup.exists(p) && lookup.inside(p); };
    const fs::path source{std::string(src)};
    // Joining a folder with an absolute path gives that absolute path again, so one refused here
    // is refused by the next two steps as well.
    if (source.is_absolute() && usable(source)) return source;
    if (lookup.note_folder) {
        fs::path beside = *lookup.note_folder / source;
        if (usable(beside)) return beside;
    }
    fs::path at_root = lookup.root / source;
    if (usable(at_root)) return at_root;
    // The last resort compares the bare file name with all of `src`, so a source with a folder
    // part finds nothing here. Being in `files` stands for existing, and with equal names in two
    // folders the first one listed wins.
    for (const fs::path& file : lookup.files) {
        const std::string name = file.filename().string();
        if (name.size() == src.size() && core::ascii_iequals(name, src) && lookup.inside(file)) {
            return file;
        }
    }
    return std::nullopt;
}

}  // namespace ombrix::app
