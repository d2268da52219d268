// Every dialog and menu of the overlay table has the keyboard while it is
// open, over each kind of document: typed letters, Enter, Delete,
// Backspace and Ctrl+V change no file and nothing behind the dialog, the
// dialog stays open, and one Escape closes it. Entries are read from the
// table, so a new dialog is covered as soon as it is listed (the test asks
// for a way to open it).

#include <fmt/format.h>

#include <functional>
#include <map>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/board_model.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/about/about_state.hpp"
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/plugin_consent/plugin_consent_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_ops.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/overlays.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::overlay_keys_test {
namespace {

using Cx = ui::Context<AppWindow>;
using Opener = std::function<void(AppWindow&, ui::Window&, Cx&)>;

// How a user opens each entry that owns the keys.
std::map<std::string_view, Opener> openers(const fs::path& note, const fs::path& folder) {
    // Keys are entry ids as the overlay table spells them, because the test looks up each owning
    // entry by its id. Some openers set the state that counts as open, others run the operation
    // itself. The paths are captured by value, since the functions run after this call has
    // returned.
    std::map<std::string_view, Opener> o;
    // The menu and the entry it acts on are two separate fields, so both are filled to give the
    // menu a target.
    o["file-context-menu"] = [note](AppWindow& w, ui::Window&, Cx&) {
        w.tree->tree_context_menu = TreeContextMenuState{note, 10, 10};
        w.tree->tree_context_target = note;
    };
    o["editor-context-menu"] = [](AppWindow& w, ui::Window&, Cx&) {
        w.doc->editor_context_menu = EditorContextMenuState{.x = 300, .y = 200};
    };
    // A default state is enough here: the test needs the menu to be present and does not look at
    // its position.
    o["preview-context-menu"] = [](AppWindow& w, ui::Window&, Cx&) {
        w.preview->preview_context_menu = PreviewContextMenuState{};
    };
    o["tab-context-menu"] = [](AppWindow& w, ui::Window&, Cx&) {
        w.panes->tab_context_menu = TabContextMenuState{};
    };
    // The value is the point the menu hangs from. The test uses this opener over a note in source
    // mode only and skips it over the other documents.
    o["toolbar-overflow"] = [](AppWindow& w, ui::Window&, Cx&) {
        w.chrome->toolbar_overflow_menu = ui::Point{600, 80};
    };
    o["rename-modal"] = [note](AppWindow& w, ui::Window& win, Cx& cx) {
        start_rename(w, note, &win, cx);
    };
    o["move-modal"] = [note](AppWindow& w, ui::Window&, Cx&) { w.move_dialog->move_target = note; };
    o["search-modal"] = [](AppWindow& w, ui::Window& win, Cx& cx) {
        open_search_modal_with_query(w, "", std::nullopt, &win, cx);
    };
    o["command-palette"] = [](AppWindow& w, ui::Window& win, Cx& cx) {
        open_command_palette(w, &win, cx);
    };
    o["template-modal"] = [](AppWindow& w, ui::Window&, Cx& cx) { open_template_modal(w, cx); };
    o["settings-modal"] = [](AppWindow& w, ui::Window&, Cx&) { w.settings->settings_open = true; };
    o["vault-switcher"] = [](AppWindow& w, ui::Window& win, Cx& cx) {
        open_vault_switcher(w, &win, cx);
    };
    // This takes the same dispatch by command id as the command palette, so the id has to match a
    // registered command exactly.
    o["trash-modal"] = [](AppWindow& w, ui::Window& win, Cx& cx) {
        execute_command(w, "open_trash", &win, cx);
    };
    // The tag is one that Alpha.md carries, so the rename starts from a tag the vault really has.
    o["tag-rename"] = [](AppWindow& w, ui::Window& win, Cx& cx) {
        start_tag_rename(w, "project", &win, cx);
    };
    o["stats-modal"] = [](AppWindow& w, ui::Window& win, Cx& cx) {
        execute_command(w, "vault_stats", &win, cx);
    };
    o["snapshot-modal"] = [](AppWindow& w, ui::Window&, Cx&) {
        w.snapshots->snapshot_modal_open = true;
    };
    o["slides-modal"] = [](AppWindow& w, ui::Window&, Cx&) { w.slides->slides_open = true; };
    o["registry-modal"] = [](AppWindow& w, ui::Window&, Cx&) {
        w.marketplace->marketplace_open = true;
    };
    // A pending entry is what opens the consent dialog. Only id and name are filled; the other
    // fields keep their defaults.
    o["plugin-consent"] = [](AppWindow& w, ui::Window&, Cx&) {
        marketplace::RegistryPluginEntry entry;
        entry.id = "word-count";
        entry.name = "Word count";
        w.marketplace->consent.pending_plugin_install = entry;
    };
    o["plugin-prefs"] = [](AppWindow& w, ui::Window&, Cx&) {
        w.plugin_prefs->active_plugin_preferences =
            ActivePluginPreferences{.plugin_id = "word-count", .plugin_name = "Word count"};
    };
    o["e2ee-modal"] = [](AppWindow& w, ui::Window&, Cx&) {
        w.password->password_dialog_open = true;
    };
    // The target is the folder and not the note. It holds Plan.md, so a delete confirmed by a
    // stray key would show up as a missing "Projects/Plan.md" in files().
    o["delete-confirm"] = [folder](AppWindow& w, ui::Window&, Cx&) {
        w.delete_confirm->delete_target = folder;
    };
    o["quick-capture"] = [](AppWindow& w, ui::Window& win, Cx& cx) {
        open_quick_capture(w, &win, cx);
    };
    o["shortcuts-modal"] = [](AppWindow& w, ui::Window& win, Cx& cx) {
        open_shortcuts_modal(w, &win, cx);
    };
    o["about-modal"] = [](AppWindow& w, ui::Window&, Cx& cx) { open_about_dialog(w, cx); };
    return o;
}

// Cards a and b joined by a connector.
const char* kBoard = R"({
  "nodes": [
    {"id": "a", "type": "text", "x": 80, "y": 100, "width": 200, "height": 100, "text": "Card A"},
    {"id": "b", "type": "text", "x": 500, "y": 100, "width": 200, "height": 100, "text": "Card B"}
  ],
  "edges": [{"id": "e1", "fromNode": "a", "toNode": "b"}]
})";

// One rectangle given by two opposite corners, 200 wide and 100 high, so the drawing has content
// that a stray key could remove.
const char* kSketch = R"({
  "shapes": [
    {"tool": "Rect", "points": [[60, 60], [260, 160]], "color": 9024762, "stroke_width": 3}
  ]
})";

const char* kBase = R"({"title": "Tasks"})";

// The kind of document under the dialogs, and the parameter of the suite. A new value needs a case
// in behind_name, in open_behind and in the suite's name function, and a place in the list of
// instantiated values.
enum class Behind : uint8_t { SourceNote, CanvasWithCard, Drawing, Base };

// Words for the failure trace. The return after the switch is reached only by a value outside the
// enumerators.
const char* behind_name(Behind b) {
    switch (b) {
        case Behind::SourceNote:
            return "a note in source mode";
        case Behind::CanvasWithCard:
            return "a canvas with a card selected";
        case Behind::Drawing:
            return "a drawing";
        case Behind::Base:
            return "a base";
    }
    return "";
}

// Each parameter value runs as its own test with a new fixture, so the documents do not influence
// each other. Within one test a single window serves the whole overlay table.
class OverlayKeysTest : public WindowFixture, public ::testing::WithParamInterface<Behind> {
protected:
    // Member initialisers run after the base constructor but before SetUp, so vault_dir must
    // already be set when the base is constructed.
    fs::path note = vault_dir / "Alpha.md";
    fs::path folder = vault_dir / "Projects";

    // The base set-up runs first, then the files are written. The window is opened later, in
    // open_behind, so the vault is complete by then.
    void SetUp() override {
        WindowFixture::SetUp();
        write_text(vault_dir / "Alpha.md", "# Alpha\n\nLinks to [[Beta]]. #project\n");
        write_text(folder / "Plan.md", "# Plan\n");
        write_text(vault_dir / "Board.canvas", kBoard);
        write_text(vault_dir / "Sketch.draw", kSketch);
        write_text(vault_dir / "Tasks.base", kBase);
    }

    // Every file of the vault outside its hidden folders, with its bytes.
    std::map<std::string, std::string> files() {
        // The map sorts by relative path, so two snapshots compare equal whatever order the
        // directory iterator returns. Directories add no entry of their own; a file in one appears
        // as, for example, "Projects/Plan.md".
        std::map<std::string, std::string> out;
        // The loop keeps the iterator itself in hand, because recursion can only be switched off
        // through it, not through the entry it yields.
        for (auto it = fs::recursive_directory_iterator(vault_dir);
             it != fs::recursive_directory_iterator(); ++it) {
            std::string name = it->path().filename().string();
            if (!name.empty() && name[0] == '.') {
                // Skipping the entry is not enough: without this call the iterator would still
                // step into a folder named ".x" and list ".x/y", whose own name has no leading
                // dot.
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file()) {
                out[fs::relative(it->path(), vault_dir).string()] = read_text(it->path());
            }
        }
        return out;
    }

    // Opens the document the dialogs lie over.
    void open_behind(Behind b) {
        // The clipboard is filled before open() because the environment is moved into the window
        // there. The cast is unchecked and relies on environment() supplying a FixtureClipboard.
        auto env = environment();
        // Ctrl+V needs something to paste. With an empty clipboard a paste that reached the
        // document behind would change nothing and go unnoticed.
        static_cast<FixtureClipboard&>(*env.clipboard).item =
            ClipboardItem::plain_text("pasted [[Beta]]");
        open(std::move(env));
        update([&](AppWindow& win, Cx& cx) {
            switch (b) {
                case Behind::SourceNote:
                    open_file_by_path_internal(win, note, vault::NodeType::Markdown, cx);
                    break;
                case Behind::CanvasWithCard:
                    open_file_by_path_internal(win, vault_dir / "Board.canvas",
                                               vault::NodeType::Canvas, cx);
                    break;
                case Behind::Drawing:
                    open_file_by_path_internal(win, vault_dir / "Sketch.draw",
                                               vault::NodeType::Drawing, cx);
                    break;
                case Behind::Base:
                    open_file_by_path_internal(win, vault_dir / "Tasks.base", vault::NodeType::Base,
                                               cx);
                    break;
            }
        });
        if (b == Behind::SourceNote) {
            // The toggle gives source mode only if the note opened outside it, so the next line
            // checks the result rather than trusting it.
            update([&](AppWindow& win, Cx& cx) { toggle_edit_mode(win, &tw->window(), cx); });
            ASSERT_TRUE(w().doc->is_editing);
        }
        // Waiting work is finished and the window drawn before the board is measured, because the
        // click below is computed from the board's position, pan and zoom.
        tw->run_until_parked();
        tw->draw();
        tw->draw();
        if (b == Behind::CanvasWithCard) {
            CanvasBoard* board = canvas_board(w());
            ASSERT_NE(board, nullptr);
            const canvas::BoardModel& m = board->model;
            canvas::Point o = m.surface_origin();
            // Card a covers x 80 to 280 and y 100 to 200, so its centre is (180, 150) in board
            // units. Window position is surface origin plus pan plus board position times zoom: at
            // zoom 2 and no pan the click lands 360 right of and 300 below the origin.
            ui::Point card{o.x + m.pan().x + 180 * m.zoom(), o.y + m.pan().y + 150 * m.zoom()};
            tw->click_at(card);
            tw->draw();
            // The selection gives Delete a target. Without it, a Delete that leaked through to the
            // canvas could pass as harmless.
            ASSERT_EQ(m.selected_node_ids(), std::vector<std::string>{"a"});
        }
    }

    // What lies behind the dialogs and could change without a write.
    std::string state_behind() {
        // The parts are joined into one string so that a single comparison covers them all. With
        // the canvas open it ends in "|2 cards|a"; a removed card or a lost selection alters that
        // ending.
        std::string s = w().editor_text(w().doc->editor, *app);
        if (const CanvasBoard* board = canvas_board(w())) {
            s += fmt::format("|{} cards", board->model.document().nodes.size());
            for (const auto& id : board->model.selected_node_ids()) s += "|" + id;
        }
        // The flag catches an edit that leaves the text as it was, such as a letter typed and then
        // erased again.
        return s + (w().doc->note_dirty ? "|unsaved" : "");
    }
};

// The key test below skips entries that do not own the keys. This check keeps a drawn entry from
// escaping it that way. It reads only the table, so it needs no window.
TEST(OverlayKeys, EveryDrawnEntryOwnsTheKeys) {
    for (const auto& o : overlay_table()) {
        if (o.render) {
            EXPECT_EQ(o.keys, OverlayKeys::Owns) << o.id;
        }
    }
}

// The state is recorded once, before the first dialog, and every entry is compared with that
// record. Each pass must therefore leave the window as it found it, or later entries fail for an
// earlier one's change.
TEST_P(OverlayKeysTest, TheOpenDialogHasEveryKey) {
    const Behind behind = GetParam();
    open_behind(behind);
    // A failed ASSERT inside open_behind returns from that helper only, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    auto open_entry = openers(note, folder);
    const auto files_before = files();
    const std::string state_before = state_behind();

    for (const auto& o : overlay_table()) {
        if (o.keys != OverlayKeys::Owns) continue;
        // The trace adds the entry and the document to each failure message inside this pass,
        // which the shared checks could not tell apart otherwise.
        SCOPED_TRACE(fmt::format("{} over {}", o.id, behind_name(behind)));
        auto opener = open_entry.find(o.id);
        // A missing opener ends the test for this document instead of skipping the entry. The
        // lookup comes before the toolbar exception, so a missing opener is reported over every
        // kind of document.
        ASSERT_NE(opener, open_entry.end()) << "no way to open it in this test";
        // The note toolbar's overflow menu belongs to notes.
        if (o.id == "toolbar-overflow" && behind != Behind::SourceNote) continue;
        update([&](AppWindow& win, Cx& cx) { opener->second(win, tw->window(), cx); });
        tw->draw();
        // If the entry did not open, the keys would go to the document and yield misleading
        // failures. The pass is given up, but the remaining entries still run.
        if (!o.is_open(w(), *app)) {
            ADD_FAILURE() << "did not open";
            continue;
        }
        // No focused slot at all is accepted, since a dialog without an input need not focus one.
        // Only the four slots of the documents behind count as a failure.
        auto slot = w().focused_slot(tw->window());
        EXPECT_TRUE(!slot || (*slot != FocusSlot::MainEditor && *slot != FocusSlot::CanvasBoard &&
                              *slot != FocusSlot::DrawingBoard && *slot != FocusSlot::BaseBoard))
            << "focus stayed behind it";

        // Enter is the dialog's own where it confirms: through its input
        // (renaming, searching) or through its Enter (the folder delete).
        const bool enter_confirms =
            o.confirm || (o.focus_claim == FocusClaim::Takes && o.input.has_value());
        // Enter is left out where it confirms, because it could then rightly close the dialog or
        // change a file and break the checks below. Leaked into an editor with no selection, the
        // keys would not cancel out: Backspace removes the y, but the x and the pasted text stay.
        tw->type_keys(enter_confirms ? "x y delete backspace ctrl-v"
                                     : "x y enter delete backspace ctrl-v");
        tw->draw();
        EXPECT_TRUE(o.is_open(w(), *app)) << "a key closed it";
        // Compared while the dialog is still open, so a leaked letter is told apart from something
        // Escape does. The same comparison after Escape shows whether that key also reached the
        // document, for instance by dropping the card selection.
        EXPECT_EQ(state_behind(), state_before);

        tw->type_keys("escape");
        tw->draw();
        EXPECT_FALSE(o.is_open(w(), *app)) << "Escape left it open";
        EXPECT_EQ(files(), files_before);
        EXPECT_EQ(state_behind(), state_before);
        // Whatever Escape left open goes, so the next entry starts alone.
        update([&](AppWindow& win, Cx& cx) {
            // The loop covers the whole table, including entries that do not own the keys, and
            // closes only those that report themselves open.
            for (const auto& other : overlay_table()) {
                if (other.is_open(win, cx.app())) other.close(win, cx);
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Behind, OverlayKeysTest,
                         ::testing::Values(Behind::SourceNote, Behind::CanvasWithCard,
                                           Behind::Drawing, Behind::Base),
                         [](const auto& info) {
                             // These become part of the test names, where GoogleTest allows only
                             // letters, digits and underscores. The phrases of behind_name contain
                             // spaces and cannot be used.
                             switch (info.param) {
                                 case Behind::SourceNote:
                                     return std::string("SourceNote");
                                 case Behind::CanvasWithCard:
                                     return std::string("CanvasWithCard");
                                 case Behind::Drawing:
                                     return std::string("Drawing");
                                 case Behind::Base:
                                     return std::string("Base");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace ombrix::app::testing::overlay_keys_test
