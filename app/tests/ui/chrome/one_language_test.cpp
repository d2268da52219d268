// The window at its default 1280 × 820 size speaks one language and names
// Linux keys: every main view is drawn in English and in Chinese, dark and
// light, saved as a screenshot, and in English no visible text carries a
// Chinese character unless it comes from the notes; no text names the Cmd
// key or its symbols.

#include <fmt/format.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/boards/canvas/chrome/chrome_ops.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ombrix/vault/snapshots.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_ops.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_ops.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/vault_session/vault_session.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::one_language_test {
namespace {

using testing::WindowFixture;
using testing::write_text;

// True when `text` holds a CJK ideograph or CJK punctuation.
bool has_cjk(std::string_view text) {
    // Looks at single bytes without decoding. In UTF-8 the bytes that follow a lead byte lie
    // between 0x80 and 0xbf, so none of them can be mistaken for the lead bytes tested here, and
    // the loop need not skip whole characters.
    for (size_t i = 0; i < text.size(); ++i) {
        // char may be signed; without the cast a byte such as 0xe3 would be negative and match
        // none of the comparisons.
        auto b = static_cast<unsigned char>(text[i]);
        if (b == 0xe3 && i + 1 < text.size()) {  // U+3000 to U+3FFF: CJK punctuation, kana
            // Second bytes 0x80 to 0x83 after 0xe3 stand for U+3000 to U+30FF.
            auto c = static_cast<unsigned char>(text[i + 1]);
            if (c >= 0x80 && c <= 0x83) return true;
        }
        // The lead byte alone decides here. "简" is e7 ae 80 in UTF-8, so it is recognised at its
        // first byte.
        if (b >= 0xe4 && b <= 0xe9) return true;  // U+4000 to U+9FFF
        // Fullwidth punctuation of Chinese text (，：（）！？), not the
        // fullwidth plus the tab strip's new-note button draws.
        if (b == 0xef && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xbc) {
            // After ef bc the third byte tells the characters apart: 0x8c is "，" and counts, 0x8b
            // is "＋" and does not.
            auto c = static_cast<unsigned char>(text[i + 2]);
            if (c != 0x8b) return true;
        }
    }
    return false;
}

// Finds the word or a symbol anywhere in the text. "Cmd" is matched with its capital, so a
// lower-case "cmd" does not count.
bool names_mac_keys(std::string_view text) {
    return text.find("Cmd") != std::string_view::npos || text.find("⌘") != std::string_view::npos ||
           text.find("⌥") != std::string_view::npos || text.find("⇧") != std::string_view::npos;
}

// Holds one vault with something for each kind of view to show. The texts are in English, so that
// in an English window a Chinese character comes from the program and not from a file.
class OneLanguageTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        std::string body =
            "# Field notes\n\nA long note about [[Beta]], [[Alpha]] and "
            "[[An outgoing link to a note that does not exist yet at all]].\n\n";
        // Thirty sections make the note longer than the window, which the scrollbar test needs in
        // preview and in source. They also supply headings for the outline, open and done tasks,
        // and the #project tag that the tag dialog renames.
        for (int i = 1; i <= 30; ++i) {
            body += fmt::format(
                "## Section {}\n\nParagraph {} with #project tags and a "
                "reference to Beta.\n\n- [ ] Task number {}\n- [x] Done {}\n\n",
                i, i, i, i);
        }
        // The rule separates a second slide for the slides views.
        body += "---\n\n# Second slide\n\nMore text.\n";
        body += "- [ ] \n";  // a task with no text
        write_text(vault_dir / "Field notes.md", body);
        write_text(vault_dir / "Sketch.draw", "{\"shapes\": []}\n");
        // This is not JSON, so the "drawing-read-only" view has a file that cannot be read as a
        // drawing.
        write_text(vault_dir / "Broken sketch.draw", "just some words\n");
        // Asks for the kanban; the next base names no view mode, so the two views "base-kanban"
        // and "base" differ.
        write_text(vault_dir / "Projects.base",
                   "{\"title\": \"Projects\", \"viewMode\": \"kanban\"}\n");
        write_text(vault_dir / "Reading list.base", "{\"title\": \"Reading list\"}\n");
        // Malformed on purpose for the "base-read-only" view.
        write_text(vault_dir / "Broken table.base", "{title: oops\n");
        write_text(vault_dir / "Board.canvas", "{\"nodes\": [], \"edges\": []}\n");
        // A board with a text card, a note card and a connector between
        // them, all with English texts: only the board's own words remain.
        write_text(vault_dir / "Flow.canvas", R"({"nodes": [
  {"id": "t", "type": "text", "x": 60, "y": 200, "width": 220, "height": 110,
   "text": "# Intake\n\nEvery request"},
  {"id": "n", "type": "file", "x": 420, "y": 200, "width": 220, "height": 110,
   "file": "Field notes.md"}],
 "edges": [{"id": "e", "fromNode": "t", "toNode": "n", "label": "feeds"}]})");
        // A text shape without text and one with, for the label editor.
        write_text(vault_dir / "Labels.draw",
                   R"({"shapes": [
 {"tool": "Text", "points": [[80, 260]], "color": 10937249, "stroke_width": 3},
 {"tool": "Text", "points": [[80, 360]], "color": 10937249, "stroke_width": 3,
  "text": "Entry point"}]})");
        // Notes in each of the kanban's own columns.
        write_text(vault_dir / "Plan.md", "---\nstatus: todo\n---\n# Plan\n");
        write_text(vault_dir / "Build.md", "---\nstatus: doing\n---\n# Build\n");
        write_text(vault_dir / "Ship.md", "---\nstatus: done\n---\n# Ship\n");
        // The remainder spreads the notes over eight folders, 22 in each: notes 0, 8, 16 and so on
        // go to "Area 0". The file tree gets long enough to scroll, and its folders have counts to
        // show.
        for (int i = 0; i < 176; ++i) {
            write_text(vault_dir / fmt::format("Area {}/Note number {} with a rather long name.md",
                                               i % 8, i),
                       fmt::format("# Note {}\n\nSee [[Alpha]].\n", i));
        }
    }

    // Saves the frame as it stands and does not draw, so the caller draws first.
    void screenshot(const std::string& name) {
        const char* dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
        fs::path out = dir ? fs::path(dir) : fs::temp_directory_path();
        fs::create_directories(out);
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }

    // The texts drawn in the last frame.
    std::vector<std::string> drawn_texts() {
        // Draws before reading, so the records belong to the state after the caller's last update.
        // Records without text are left out.
        tw->draw();
        std::vector<std::string> out;
        for (const auto& r : tw->window().element_records()) {
            if (r.kind == "text" && !r.text.empty()) out.push_back(r.text);
        }
        return out;
    }
};

using Setup = std::function<void(AppWindow&, WindowCx&)>;

// Back to the long note with no dialog, sidebar, graph or terminal.
void reset(AppWindow& w, WindowCx& cx) {
    // The tests run this between two views, so that a dialog, panel or menu left by one does not
    // appear in the next. The pending install, the graph, the right sidebar and the terminal are
    // put back one by one after the modals are closed.
    close_all_modals(w, cx);
    w.marketplace->consent.pending_plugin_install.reset();
    w.graph_view->show_graph_view = false;
    w.chrome->right_sidebar_open = false;
    w.terminal->terminal_open = false;
    w.terminal->session.visible = false;
    // The note is opened again only if another document has taken its place; views that stayed on
    // it keep the open document.
    if (w.doc->path != w.vault.root() / "Field notes.md") open_note(w, "Field notes", cx);
}

// The name serves as the trace of a failure and as part of the picture's file name, so it has to
// be unique and fit for a file name. The setup runs in a single window update after reset().
struct View {
    const char* name;
    Setup setup;
};

// Opens a board file of the vault.
Setup board(const char* name, vault::NodeType kind) {
    // Captures the pointer, not a copy of the name, so the argument has to outlive the returned
    // function; the string literals passed in views() do. The kind is given by the caller and is
    // not derived from the extension.
    return [name, kind](AppWindow& w, WindowCx& cx) {
        open_file_by_path_internal(w, w.vault.root() / name, kind, cx);
    };
}

// Opens the board with cards and a connector, shows its properties panel
// and lets `act` select or open something on it.
Setup flow_board(std::function<void(canvas::BoardModel&)> act) {
    // Holds its own copy of `act`, since the returned function runs long after this call has
    // ended.
    return [act](AppWindow& w, WindowCx& cx) {
        open_file_by_path_internal(w, w.vault.root() / "Flow.canvas", vault::NodeType::Canvas, cx);
        CanvasBoard* b = canvas_board(w);
        // Without a board there is no model to act on, so the view is left as it is.
        if (!b) return;
        // Comes before `act` because menus are toggled: a menu still open from an earlier view on
        // this board would be closed by the toggle instead of opened.
        b->model.close_menus();
        b->model.set_show_inspector(true);
        act(b->model);
        // `act` changes the model directly, not through the window's input handling, so what it
        // left there is drained into the window afterwards.
        drain_canvas_board(w, nullptr, cx);
        cx.notify();
    };
}

// The board with one menu of its toolbar open.
Setup flow_menu(canvas::BoardMenu menu) {
    // Relies on flow_board() having closed the menus, so that the toggle opens this one.
    return flow_board([menu](canvas::BoardModel& m) { m.toggle_menu(menu); });
}

// The preferences dialog of the built-in plugin `id`.
Setup plugin_preferences(const char* id) {
    // Searches the catalogue by id and opens the dialog with the entry found. An id that the
    // catalogue does not have opens nothing.
    return [id](AppWindow& w, WindowCx& cx) {
        for (const auto& entry : marketplace::builtin_registry_catalog()) {
            if (entry.id == id) open_plugin_preferences(w, entry, {}, cx);
        }
    };
}

// The shared list of EnglishShowsNoChineseAndNoMacKeys and Screenshots: a view added here is
// checked for its language and photographed in the four looks. Setups count on reset() having run
// before them.
std::vector<View> views() {
    // The returned function captures the tab by value and nothing of this helper, so it stays
    // valid after views() has returned.
    auto sidebar = [](RightPanelTab tab) {
        return [tab](AppWindow& w, WindowCx& cx) {
            w.chrome->right_sidebar_open = true;
            w.right_sidebar->right_panel_tab = tab;
            cx.notify();
        };
    };
    return {
        {"main-preview",
         [](AppWindow& w, WindowCx& cx) { set_markdown_view_mode(w, false, false, nullptr, cx); }},
        {"main-source",
         [](AppWindow& w, WindowCx& cx) { set_markdown_view_mode(w, true, false, nullptr, cx); }},
        {"sidebar-links", sidebar(RightPanelTab::Links)},
        {"sidebar-outline", sidebar(RightPanelTab::Outline)},
        {"sidebar-tasks", sidebar(RightPanelTab::Tasks)},
        {"sidebar-tags", sidebar(RightPanelTab::Tags)},
        {"sidebar-calendar", sidebar(RightPanelTab::Calendar)},
        {"sidebar-ai", sidebar(RightPanelTab::Ai)},
        {"graph",
         [](AppWindow& w, WindowCx& cx) {
             // The command toggles, so calling it with the graph already shown would hide it.
             if (!w.graph_view->show_graph_view) toggle_view_mode(w, cx);
         }},
        {"palette", [](AppWindow& w, WindowCx& cx) { open_command_palette(w, nullptr, cx); }},
        {"file-finder",
         [](AppWindow& w, WindowCx& cx) {
             // The file finder and the text search share one modal; this flag tells them apart and
             // is set before the modal opens.
             w.search->search_file_names_only = true;
             open_search_modal_with_query(w, "", std::nullopt, nullptr, cx);
         }},
        {"search",
         [](AppWindow& w, WindowCx& cx) {
             // Set explicitly, because the "file-finder" view before it has turned the flag on.
             w.search->search_file_names_only = false;
             open_search_modal_with_query(w, "Field", std::nullopt, nullptr, cx);
         }},
        {"settings",
         [](AppWindow& w, WindowCx& cx) {
             w.settings->settings_open = true;
             cx.notify();
         }},
        {"slides", [](AppWindow& w, WindowCx& cx) { open_slides_mode(w, nullptr, cx); }},
        {"rename-dialog",
         [](AppWindow& w, WindowCx& cx) { start_rename(w, w.doc->path, nullptr, cx); }},
        {"trash-dialog",
         [](AppWindow& w, WindowCx& cx) {
             w.trash->trash_modal_open = true;
             cx.notify();
         }},
        {"slides-card",
         [](AppWindow& w, WindowCx& cx) {
             // Opening comes first and the flag after it, so that the slides are shown as a card
             // whatever opening has set.
             open_slides_mode(w, nullptr, cx);
             w.slides->slides_fullscreen = false;
         }},
        {"stats",
         [](AppWindow& w, WindowCx& cx) { execute_command(w, "vault_stats", nullptr, cx); }},
        {"templates",
         [](AppWindow& w, WindowCx& cx) { execute_command(w, "insert_template", nullptr, cx); }},
        {"marketplace", [](AppWindow& w, WindowCx& cx) { open_marketplace(w, nullptr, cx); }},
        {"install-consent",
         [](AppWindow& w, WindowCx& cx) {
             open_marketplace(w, nullptr, cx);
             for (const auto& entry : marketplace::builtin_registry_catalog()) {
                 // Takes the first entry that asks for at least two permissions, so the question
                 // has a list to show, and then stops.
                 if (entry.permissions.size() >= 2) {
                     w.marketplace->consent.pending_plugin_install = entry;
                     break;
                 }
             }
             cx.notify();
         }},
        {"terminal",
         [](AppWindow& w, WindowCx& cx) {
             // reset() has closed the terminal, so the toggle opens it. The help text then puts
             // the command descriptions among the drawn texts.
             toggle_terminal(w, cx);
             run_terminal_command(w, "help", cx);
         }},
        {"drawing", board("Sketch.draw", vault::NodeType::Drawing)},
        {"drawing-read-only", board("Broken sketch.draw", vault::NodeType::Drawing)},
        {"base", board("Reading list.base", vault::NodeType::Base)},
        {"base-kanban", board("Projects.base", vault::NodeType::Base)},
        {"base-read-only", board("Broken table.base", vault::NodeType::Base)},
        {"canvas", board("Board.canvas", vault::NodeType::Canvas)},
        {"canvas-card", flow_board([](canvas::BoardModel& m) {
             // "t" is the text card of Flow.canvas. It is selected before the colour row opens, so
             // the row has a card to work on.
             m.select_node("t");
             m.toggle_menu(canvas::BoardMenu::ColorRow);
         })},
        {"canvas-note-card", flow_board([](canvas::BoardModel& m) { m.select_node("n"); })},
        {"canvas-two-cards", flow_board([](canvas::BoardModel& m) {
             // The first call selects "t" alone, the second adds "n" to the selection and makes it
             // two cards.
             m.select_node("t");
             m.toggle_node_selection("n");
         })},
        {"canvas-connector", flow_board([](canvas::BoardModel& m) {
             // "e" is the connector between the two cards, shown here with the same colour row as
             // a card.
             m.select_edge("e", false);
             m.toggle_menu(canvas::BoardMenu::ColorRow);
         })},
        {"canvas-note-picker", flow_menu(canvas::BoardMenu::NotePicker)},
        {"canvas-image-picker", flow_menu(canvas::BoardMenu::ImagePicker)},
        {"canvas-shape-menu", flow_menu(canvas::BoardMenu::ShapeMenu)},
        {"canvas-layer-menu", flow_menu(canvas::BoardMenu::LayerMenu)},
        {"canvas-align-menu", flow_menu(canvas::BoardMenu::AlignMenu)},
        {"canvas-template-menu", flow_menu(canvas::BoardMenu::TemplateMenu)},
        {"canvas-export-menu", flow_menu(canvas::BoardMenu::ExportMenu)},
        {"canvas-plugin-menu", flow_menu(canvas::BoardMenu::PluginMenu)},
        // Every built-in pack's items, named in the interface language.
        {"canvas-asset-library", flow_board([](canvas::BoardModel& m) {
             m.toggle_menu(canvas::BoardMenu::AssetLibrary);
             m.set_asset_category("");
         })},
        {"drawing-label-editor",
         [](AppWindow& w, WindowCx& cx) {
             open_file_by_path_internal(w, w.vault.root() / "Labels.draw", vault::NodeType::Drawing,
                                        cx);
             DrawingBoardView* v = drawing_board_view(w);
             // Within this lambda a failed ASSERT leaves just the setup, not the test, which would
             // go on to draw the view.
             ASSERT_TRUE(v);
             // Shapes are counted from zero: 0 is the text shape without text, 1 the one that
             // reads "Entry point" in Labels.draw.
             v->board.begin_text_edit(1, "Entry point");
             // Confirms that the editor opened before the view is drawn; without it the view would
             // show the board alone and have no editor texts to check.
             ASSERT_TRUE(v->board.editing_text()) << "the drawing did not load";
             drain_drawing_board(w, nullptr, cx);
         }},
        {"plugin-preferences-sync", plugin_preferences("plugin-webdav-s3")},
        {"plugin-preferences-tasks", plugin_preferences("wasm-gtd-workflow")},
        {"plugin-preferences-git", plugin_preferences("plugin-git-sync")},
        {"snapshots-empty",
         [](AppWindow& w, WindowCx& cx) {
             // Stands before "snapshots", which makes a snapshot of this same note; the other way
             // round the dialog would open with an entry in it.
             w.snapshots->snapshot_modal_open = true;
             cx.notify();
         }},
        {"snapshots",
         [](AppWindow& w, WindowCx& cx) {
             // The snapshot has to exist before the dialog shows it. If making it fails, the
             // dialog opens with the selection left as it was.
             auto made = vault::create_snapshot(w.vault, w.doc->path, "manual");
             w.snapshots->snapshot_modal_open = true;
             if (made) w.snapshots->selected_snapshot = made->id;
             cx.notify();
         }},
        {"encrypt-dialog",
         [](AppWindow& w, WindowCx& cx) { toggle_file_encryption(w, w.doc->path, cx); }},
        {"tag-rename",
         [](AppWindow& w, WindowCx& cx) { start_tag_rename(w, "project", nullptr, cx); }},
        {"vault-switcher", [](AppWindow& w, WindowCx& cx) { open_vault_switcher(w, nullptr, cx); }},
        {"quick-capture", [](AppWindow& w, WindowCx& cx) { open_quick_capture(w, nullptr, cx); }},
        {"move-dialog",
         [](AppWindow& w, WindowCx& cx) {
             // The dialog has no open flag of its own here: having a target is what shows it.
             w.move_dialog->move_target = w.doc->path;
             cx.notify();
         }},
    };
}

TEST_F(OneLanguageTest, EnglishShowsNoChineseAndNoMacKeys) {
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        // Sets the active language pack and the stored locale together, so that code which reads
        // either of them finds English.
        win.appearance->i18n.set_active_code("en-US");
        win.appearance->locale = "en-US";
        open_note(win, "Field notes", cx);
    });
    tw->run_until_parked();
    for (const View& v : views()) {
        SCOPED_TRACE(v.name);
        // Cleaning up and setting up are two separate updates, so the effects of closing the last
        // view are dealt with before the next one opens.
        update([&](AppWindow& win, WindowCx& cx) { reset(win, cx); });
        update([&](AppWindow& win, WindowCx& cx) { v.setup(win, cx); });
        // Lets pending work end first, so texts that arrive late, such as search results, are
        // among those checked.
        tw->run_until_parked();
        // A language's own name ("简体中文 (zh-CN)") is how a picker offers it.
        std::set<std::string> names;
        for (const auto& pack : w().appearance->i18n.packs()) names.insert(pack.name.str());
        // A set, so a text drawn in several places is reported once per view.
        std::set<std::string> leaks;
        for (const std::string& text : drawn_texts()) {
            // Lets a language name pass only when it is the entire text; a name inside a longer
            // text is still checked.
            if (names.contains(text)) continue;
            if (has_cjk(text) || names_mac_keys(text)) leaks.insert(text);
        }
        // Adds failures without stopping, so one run lists the leaks of the whole set of views.
        for (const std::string& leak : leaks) ADD_FAILURE() << v.name << ": \"" << leak << "\"";
    }
}

// In English the boards write English words of their own: the text tool's
// new label and the connector's quick labels.
TEST_F(OneLanguageTest, EnglishBoardsWriteEnglishLabels) {
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        // The language has to be English before the tool is used, because the label's text is
        // written into the document when the shape is made.
        set_locale_code(win, "en-US", cx);
        open_file_by_path_internal(win, win.vault.root() / "Labels.draw", vault::NodeType::Drawing,
                                   cx);
        drawing_board_view(win)->board.set_tool(drawing::DrawTool::Text);
    });
    tw->run_until_parked();
    // With the text tool active, a click on the surface places a new label and opens it for
    // editing.
    ASSERT_TRUE(tw->click("drawing-board-surface"));
    tw->run_until_parked();
    const auto& shapes = drawing_board_view(w())->board.document().shapes;
    // Labels.draw holds two shapes, so the click must have added one. The new shape is the last in
    // the list, which is what back() reads below.
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes.back().text, "New text label");
    auto done = tw->find("draw-text-done-btn");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text, "Done");

    update([&](AppWindow& win, WindowCx& cx) {
        open_file_by_path_internal(win, win.vault.root() / "Flow.canvas", vault::NodeType::Canvas,
                                   cx);
        canvas_board(win)->model.set_show_inspector(true);
        canvas_board(win)->model.select_edge("e", false);
        cx.notify();
    });
    tw->run_until_parked();
    auto counts = tw->find("inspector-counts");
    ASSERT_TRUE(counts);
    // The counts come from Flow.canvas: the text card, the note card and the connector "e".
    EXPECT_EQ(counts->text, "2 cards · 1 link");
    // "feeds" is no quick label: the first press clears it, the next
    // gives the first quick label.
    for (const char* want : {"", "Related", "Depends on"}) {
        // Each press moves the label one step on: "feeds" becomes empty, then "Related", then
        // "Depends on".
        ASSERT_TRUE(tw->click("float-edge-label"));
        tw->run_until_parked();
        // Looked up again after each press, since a change to the document may move its edges and
        // leave an earlier pointer dangling.
        const canvas::CanvasEdge* edge = nullptr;
        for (const auto& e : canvas_board(w())->model.document().edges) {
            if (e.id == "e") edge = &e;
        }
        ASSERT_TRUE(edge);
        // A connector without a label and one with an empty label count as the same here.
        EXPECT_EQ(edge->label.value_or(""), want);
    }
    // The panel's preset sets its label directly, whatever step the cycle above has reached.
    ASSERT_TRUE(tw->click("inspector-edge-preset-output"));
    tw->run_until_parked();
    EXPECT_EQ(canvas_board(w())->model.document().edges[0].label, "Output");
}

// In English a new note, folder, daily note, canvas and base are named and
// filled in English: no Chinese in their names or text, no link to a
// missing note, and none drawn in the window.
TEST_F(OneLanguageTest, EnglishCreatesEnglishFiles) {
    open();
    update([&](AppWindow& win, WindowCx& cx) { set_locale_code(win, "en-US", cx); });
    // The member's type is written out in full because, within a TEST_F body, plain Setup would
    // find the member function of that name which GoogleTest's Test class declares to catch a
    // misspelt SetUp.
    struct Case {
        const char* name;
        ::ombrix::app::one_language_test::Setup make;
    };
    const Case cases[] = {
        {"note",
         [](AppWindow& w, WindowCx& cx) { create_new_note_in(w, std::nullopt, nullptr, cx); }},
        {"folder", [](AppWindow& w, WindowCx& cx) { (void)create_folder_in(w, std::nullopt, cx); }},
        {"daily note", [](AppWindow& w, WindowCx& cx) { open_today_daily_note(w, nullptr, cx); }},
        {"canvas",
         [](AppWindow& w, WindowCx& cx) { execute_command(w, "new_canvas", nullptr, cx); }},
        {"base", [](AppWindow& w, WindowCx& cx) { execute_command(w, "new_base", nullptr, cx); }},
        {"canvas as a sketch",
         [](AppWindow& w, WindowCx& cx) {
             // The export works on the open board, so Flow.canvas is opened first. The board is
             // dereferenced at once and has to exist by then.
             open_file_by_path_internal(w, w.vault.root() / "Flow.canvas", vault::NodeType::Canvas,
                                        cx);
             export_canvas(w, *canvas_board(w), "draw", cx);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<fs::path> before;
        // Records the paths that exist before the action; what is not among them afterwards counts
        // as made by it. Files changed in place are not noticed this way.
        for (const auto& e : fs::recursive_directory_iterator(vault_dir)) before.insert(e.path());
        update([&](AppWindow& win, WindowCx& cx) { c.make(win, cx); });
        tw->run_until_parked();
        std::vector<fs::path> made;
        for (const auto& e : fs::recursive_directory_iterator(vault_dir)) {
            if (!before.contains(e.path())) made.push_back(e.path());
        }
        // An action that created nothing fails here, as the checks below would have nothing to
        // look at.
        ASSERT_FALSE(made.empty());
        for (const fs::path& path : made) {
            // The path is taken from the vault down, so characters in the directories above it do
            // not count. Folders that the action made are checked by name too.
            const std::string relative = fs::relative(path, vault_dir).string();
            EXPECT_FALSE(has_cjk(relative)) << relative;
            if (fs::is_regular_file(path)) {
                const std::string text = testing::read_text(path);
                EXPECT_FALSE(has_cjk(text)) << relative << ":\n" << text;
                // No link to a missing note: brackets only as code.
                if (path.extension() == ".md") {
                    size_t brackets = 0, quoted = 0;
                    // Counts each "[[" and, beside it, those that stand alone between backticks. A
                    // text with "`[[`" and "[[Alpha]]" gives 2 and 1 and fails. The test for a
                    // position above zero guards the look at the character before.
                    for (size_t at = text.find("[["); at != std::string::npos;
                         at = text.find("[[", at + 1)) {
                        ++brackets;
                        quoted += at > 0 && text.compare(at - 1, 4, "`[[`") == 0;
                    }
                    EXPECT_EQ(brackets, quoted) << text;
                }
            }
        }
        // The new file may be open in the window by now, so the drawn texts are held to the same
        // rule as the files.
        for (const std::string& text : drawn_texts()) EXPECT_FALSE(has_cjk(text)) << text;
        // Returns to the long note, so that the next action starts from the same state and not
        // from the file just made.
        update([&](AppWindow& win, WindowCx& cx) { reset(win, cx); });
    }
    // The daily note has its title and headings.
    const std::string daily = testing::read_text(vault_dir / "Daily" / "2025-03-14.md");
    EXPECT_NE(daily.find("# 2025-03-14 Daily Note\n"), std::string::npos) << daily;
    // The space after the empty box is part of the expected text, so it must survive in the
    // template.
    EXPECT_NE(daily.find("## Today's Tasks\n- [ ] \n"), std::string::npos) << daily;
}

// Status texts of actions outside the main views read in English in
// English, and are said again in Chinese after a switch.
TEST_F(OneLanguageTest, StatusTextsFollowTheLanguage) {
    open();
    update([&](AppWindow& win, WindowCx& cx) { open_note(win, "Field notes", cx); });
    // Lies beside the vault, not in it, so the import really brings in a file from elsewhere.
    const fs::path outside = vault_dir.parent_path() / "outside";
    write_text(outside / "Imported.md", "# Imported\n");
    struct Case {
        const char* name;
        ::ombrix::app::one_language_test::Setup act;
    };
    const Case cases[] = {
        {"tree sort",
         [](AppWindow& w, WindowCx& cx) { execute_command(w, "toggle_tree_sort", nullptr, cx); }},
        {"copy path",
         [](AppWindow& w, WindowCx& cx) { copy_path(w, w.doc->path, PathForm::Relative, cx); }},
        {"task jump",
         [](AppWindow& w, WindowCx& cx) {
             jump_to_note_line(w, 9, LineJumpFrom::Task, nullptr, cx);
         }},
        {"backlink jump",
         [](AppWindow& w, WindowCx& cx) {
             jump_to_note_line(w, 3, LineJumpFrom::Backlink, nullptr, cx);
         }},
        {"import", [&](AppWindow& w, WindowCx& cx) { import_external_vault(w, outside, cx); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each action runs twice, first in English and then in Chinese. The language is set before
        // the action because the status text is made while it runs.
        update([&](AppWindow& win, WindowCx& cx) {
            set_locale_code(win, "en-US", cx);
            c.act(win, cx);
        });
        // A copy, because the second run replaces the message.
        const std::string english = w().feedback->status_message;
        EXPECT_FALSE(has_cjk(english)) << english;
        update([&](AppWindow& win, WindowCx& cx) {
            set_locale_code(win, "zh-CN", cx);
            c.act(win, cx);
        });
        // Needs at least one Chinese character, so an empty message or one left over from the
        // English run fails.
        EXPECT_TRUE(has_cjk(w().feedback->status_message)) << w().feedback->status_message;
    }
}

// The window's scrollers show the kit's overlay bar: the long note's
// preview and source, and the tree of 176 notes.
TEST_F(OneLanguageTest, LongContentShowsAScrollbar) {
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        open_note(win, "Field notes", cx);
        set_markdown_view_mode(win, false, false, nullptr, cx);
    });
    tw->run_until_parked();
    struct Case {
        const char* scroller;
        const char* bar;
    };
    for (Case c : {Case{"editor-preview-scroll", "editor-preview-scroll:scrollbar-y"},
                   Case{"file-tree-list", "file-tree-list:scrollbar-y"}}) {
        SCOPED_TRACE(c.scroller);
        auto scroller = tw->find(c.scroller);
        ASSERT_TRUE(scroller);
        // The overlay bar shows while the pointer is over its scroller, so the pointer is moved
        // there before the bar is looked up.
        tw->mouse_move(scroller->bounds.center());
        auto bar = tw->find(c.bar);
        ASSERT_TRUE(bar);
        // The bar has to be fully opaque; being present in the frame is not enough.
        EXPECT_EQ(bar->style.opacity, 1);
        EXPECT_LE(bar->bounds.right(), scroller->bounds.right());
        // Together with the check before, this places the bar in the last 12 px inside the
        // scroller's right edge.
        EXPECT_GT(bar->bounds.left(), scroller->bounds.right() - 12);
    }
    // The folder counts keep clear of the tree's bar, at rest and widened
    // under the pointer.
    for (bool on_strip : {false, true}) {
        auto tree = tw->find("file-tree-list");
        ASSERT_TRUE(tree);
        // On the second pass the pointer rests 3 px from the right edge, on the strip of the bar,
        // which widens it. Bar and count are looked up again after the move, as the bar's left
        // edge differs between the two passes.
        tw->mouse_move(on_strip ? ui::Point{tree->bounds.right() - 3, tree->bounds.center().y}
                                : tree->bounds.center());
        auto bar = tw->find("file-tree-list:scrollbar-y");
        ASSERT_TRUE(bar);
        auto count = tw->find("folder-count-0");
        ASSERT_TRUE(count);
        EXPECT_LE(count->bounds.right(), bar->bounds.left()) << on_strip;
    }
    // The source view has its own scroller, so it is checked after the switch from preview.
    update([&](AppWindow& win, WindowCx& cx) {
        set_markdown_view_mode(win, true, false, nullptr, cx);
    });
    auto editor = tw->find("editor-source-scroll");
    ASSERT_TRUE(editor);
    tw->mouse_move(editor->bounds.center());
    EXPECT_TRUE(tw->find("editor-source-scroll:scrollbar-y"));
}

// Every view in both languages, dark and light, for a person to look at.
TEST_F(OneLanguageTest, Screenshots) {
    // The window is opened once and carried through the four looks; reset() before each view keeps
    // them apart.
    open();
    update([&](AppWindow& win, WindowCx& cx) { open_note(win, "Field notes", cx); });
    tw->run_until_parked();
    struct Look {
        const char* locale;
        bool light;
    };
    for (Look look :
         {Look{"en-US", false}, Look{"en-US", true}, Look{"zh-CN", false}, Look{"zh-CN", true}}) {
        for (const View& v : views()) {
            update([&](AppWindow& win, WindowCx& cx) { reset(win, cx); });
            update([&](AppWindow& win, WindowCx& cx) {
                // Language and theme are set before the setup runs, so texts made during the setup
                // are already in the right language.
                set_locale_code(win, look.locale, cx);
                set_theme_id(win, look.light ? "catppuccin-latte" : "catppuccin-mocha", cx);
                v.setup(win, cx);
            });
            tw->run_until_parked();
            // Needed because screenshot() saves the last frame without drawing a new one.
            tw->draw();
            // Name, theme and language keep the pictures apart, for example
            // window-graph-dark-zh.png. A further look would need a part of its own in the name,
            // or its pictures would share a file with these.
            screenshot(fmt::format("window-{}-{}-{}", v.name, look.light ? "light" : "dark",
                                   look.locale[0] == 'z' ? "zh" : "en"));
        }
    }
}

}  // namespace
}  // namespace ombrix::app::one_language_test
