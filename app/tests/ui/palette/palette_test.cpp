// The command palette in the window: rows, filter, highlight, running.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/palette/command_dispatch.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::palette_test {
namespace {

using testing::WindowFixture;

// rows() counts the entries that pass the filter, whether or not they are on screen, and
// selected() is an index into that filtered list. Neither depends on which rows have been built as
// elements.
class PaletteTest : public WindowFixture {
protected:
    // The window with the editors' keys (Up, Down, Enter, Tab in the input).
    void start() {
        // Tests that call execute_command directly use open() alone, since they press no keys and
        // need no bindings.
        open();
        ASSERT_TRUE(bind_editor_keys(*app));
    }
    void open_palette() {
        // Goes through the real shortcut, so every test using this helper also depends on that
        // binding. The draw builds the rows that tests then look up.
        tw->type_keys("ctrl-shift-p");
        tw->draw();
        ASSERT_TRUE(w().command_palette->palette_open);
    }
    size_t rows() { return palette_entries(w(), *app).size(); }
    size_t selected() { return w().command_palette->palette_selected; }
};

// The count is fixed at 91, so adding or removing a command means changing it here, and also the
// last index, 90, in the Up test.
TEST_F(PaletteTest, EmptyOrBlankFilterListsAllCommandsInOrder) {
    start();
    open_palette();
    EXPECT_EQ(rows(), 91u);
    // The rows in view are built, the first ones in registry order; the last
    // is built once scrolled into view (see the Up test below).
    EXPECT_TRUE(tw->find("cmd-item-file_finder"));
    // The last command passes the filter but has no element yet, because the list builds only the
    // rows near its view.
    EXPECT_FALSE(tw->find("cmd-item-check_updates"));
    size_t built = 0;
    for (const auto& record : tw->window().element_records())
        if (record.id.starts_with("cmd-item-")) ++built;
    // A range rather than an exact number, as the count of built rows depends on row height and
    // list height.
    EXPECT_GE(built, 5u);
    EXPECT_LE(built, 8u);
    auto first = tw->find("cmd-item-file_finder");
    auto second = tw->find("cmd-item-reveal_in_tree");
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->bounds.origin.y, second->bounds.origin.y);
    // The card hangs 72 px below the window's top edge.
    EXPECT_FLOAT_EQ(tw->find("command-palette-card")->bounds.origin.y, 72);
    // Spaces alone must count as no filter. Taken literally, they would hide the commands that do
    // not contain three blanks.
    tw->type_text("   ");
    tw->draw();
    EXPECT_EQ(rows(), 91u);
    auto shot = fs::temp_directory_path() / "ombrix_palette.png";
    ASSERT_TRUE(tw->save_png(shot.string()));
}

// The typed text is a shortcut label in capitals, not a command name, so the match can only come
// from the label. The second command shows that the filter also removes rows.
TEST_F(PaletteTest, FilterMatchesIdsAndShortcutLabelsIgnoringCase) {
    start();
    open_palette();
    tw->type_text("CTRL+SHIFT+F");
    tw->draw();
    EXPECT_TRUE(tw->find("cmd-item-quick_search"));
    EXPECT_FALSE(tw->find("cmd-item-file_finder"));
    auto shot = fs::temp_directory_path() / "ombrix_palette_filtered.png";
    ASSERT_TRUE(tw->save_png(shot.string()));
}

TEST_F(PaletteTest, UpFromTheFirstRowWrapsToTheLastAndScrollsItIntoView) {
    start();
    open_palette();
    tw->type_keys("up");
    tw->draw();
    // With 91 rows the indexes run from 0 to 90. Up from 0 gives 90, Down from there returns to 0,
    // and two more presses reach 2.
    EXPECT_EQ(selected(), 90u);
    // A positive offset means the list has scrolled down. The wrap has to move the view as well,
    // or the highlight would sit on a row that is not built.
    EXPECT_GT(w().command_palette->palette_scroll.offset().y, 0.0f);
    auto list = tw->find("command-palette-scroll");
    auto last = tw->find("cmd-item-check_updates");
    ASSERT_TRUE(list && last);
    // The row's bottom edge may pass the list's bottom edge by one pixel at most, which leaves
    // room for rounding.
    EXPECT_LE(last->bounds.origin.y + last->bounds.size.height,
              list->bounds.origin.y + list->bounds.size.height + 1);
    tw->type_keys("down");
    EXPECT_EQ(selected(), 0u);
    tw->type_keys("down");
    tw->type_keys("down");
    EXPECT_EQ(selected(), 2u);
    // Typing puts the highlight back on the first row.
    tw->type_text("n");
    // The reset keeps the index valid: a highlight on row 2 would point past the end if the new
    // filter left a single row.
    EXPECT_EQ(selected(), 0u);
}

// With no rows there is nothing to wrap to and nothing to run. The index must stay 0, as stepping
// an unsigned 0 back by one would give a huge number, and Enter must not close the palette.
TEST_F(PaletteTest, EnterAndTabOnAnEmptyListDoNothing) {
    start();
    open_palette();
    tw->type_text("no command is called this");
    tw->draw();
    EXPECT_EQ(rows(), 0u);
    EXPECT_TRUE(tw->find("command-palette-card"));
    for (const char* key : {"enter", "tab", "up", "down"}) {
        tw->type_keys(key);
        EXPECT_TRUE(w().command_palette->palette_open) << key;
        EXPECT_EQ(selected(), 0u) << key;
    }
    auto shot = fs::temp_directory_path() / "ombrix_palette_empty.png";
    ASSERT_TRUE(tw->save_png(shot.string()));
}

TEST_F(PaletteTest, EnterRunsTheHighlightedRowAndAClickRunsItsRow) {
    start();
    open_palette();
    tw->type_text("toggle_theme");
    // The theme is read before the command runs and compared afterwards, so the check holds
    // whichever theme the window starts with.
    const bool light = w().appearance->light_mode;
    tw->type_keys("enter");
    tw->draw();
    EXPECT_FALSE(w().command_palette->palette_open);
    EXPECT_NE(w().appearance->light_mode, light);

    open_palette();
    // The word is not part of the id open_settings, so the row is found by other text of the
    // command. The draw is needed before the click, which looks for the built row.
    tw->type_text("preferences");
    tw->draw();
    ASSERT_TRUE(tw->click("cmd-item-open_settings"));
    tw->draw();
    EXPECT_FALSE(w().command_palette->palette_open);
    EXPECT_TRUE(w().settings->settings_open);
}

TEST_F(PaletteTest, OpeningClosesOtherDialogsAndStartsEmpty) {
    start();
    // The flags are set directly to have two dialogs open at once before the palette's shortcut is
    // pressed.
    update([](AppWindow& win, ui::Context<AppWindow>&) {
        win.settings->settings_open = true;
        win.trash->trash_modal_open = true;
    });
    open_palette();
    EXPECT_FALSE(w().settings->settings_open);
    EXPECT_FALSE(w().trash->trash_modal_open);
    tw->type_text("abc");
    // Escape leaves with text still in the input. The next opening must clear it, or the old
    // filter would hide commands at once.
    tw->type_keys("escape");
    EXPECT_FALSE(w().command_palette->palette_open);
    open_palette();
    EXPECT_EQ(w().editor_text(w().command_palette->palette_input, *app), "");
    EXPECT_EQ(selected(), 0u);
}

// Every record of the registry has its row in the dispatch table, in the
// same order, and an unknown id does nothing but close the palette.
TEST_F(PaletteTest, EveryCommandHasItsDispatchRow) {
    auto runs = command_runs();
    auto registry = command_registry();
    // The sizes are compared first because the loop reads both tables with one index. Matching
    // positions are required, not just matching sets of ids.
    ASSERT_EQ(runs.size(), registry.size());
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].id, registry[i].id);

    open();
    update([](AppWindow& win, ui::Context<AppWindow>& cx) {
        win.command_palette->palette_open = true;
        // Ids are compared with their case, unlike the palette's filter, so this one counts as
        // unknown. The theme staying dark shows that nothing ran. The null window is accepted on
        // this path.
        execute_command(win, "Toggle_Theme", nullptr, cx);
    });
    EXPECT_FALSE(w().command_palette->palette_open);
    EXPECT_FALSE(w().appearance->light_mode);
}

// Each case pairs a command id with a check of the state that command should leave. Commands are
// run directly, so a failure points to the dispatch or the operation and not to the palette's keys
// or filter.
TEST_F(PaletteTest, CommandsReachTheirOperations) {
    open();
    struct Case {
        const char* id;
        std::function<bool(AppWindow&)> done;
    };
    const Case cases[] = {
        {"open_settings", [](AppWindow& win) { return win.settings->settings_open; }},
        {"open_trash", [](AppWindow& win) { return win.trash->trash_modal_open; }},
        {"vault_tasks", [](AppWindow& win) { return win.stats->stats_modal_open; }},
        {"switch_vault", [](AppWindow& win) { return win.vault_switcher->vault_switcher_open; }},
        {"open_calendar",
         [](AppWindow& win) {
             // Both parts are needed: the tab could be chosen while the sidebar stays hidden, and
             // an open sidebar could show another tab.
             return win.chrome->right_sidebar_open &&
                    win.right_sidebar->right_panel_tab == RightPanelTab::Calendar;
         }},
        {"toggle_zen_mode",
         [](AppWindow& win) { return win.chrome->zen_mode && !win.chrome->left_sidebar_open; }},
        {"toggle_graph", [](AppWindow& win) { return win.graph_view->show_graph_view; }},
        {"keyboard_shortcuts", [](AppWindow& win) { return win.shortcuts->shortcuts_open; }},
        {"open_acp_registry", [](AppWindow& win) { return win.marketplace->marketplace_open; }},
        {"toggle_terminal", [](AppWindow& win) { return win.terminal->terminal_open; }},
        {"find_in_file", [](AppWindow& win) { return win.find->find_bar_open; }},
        {"toggle_tree_sort",
         [](AppWindow& win) {
             // The message is compared word for word, so a change to the status text has to be
             // repeated here.
             return win.tree->file_tree_sort_desc &&
                    win.feedback->status_message == "文件树排序: Z → A";
         }},
        {"follow_link_at_cursor",
         [](AppWindow& win) {
             // This message depends on the editor content set before each case: "plain text" has
             // no link for the cursor to be in.
             return win.feedback->status_message == "光标未处于 [[WikiLink]] 内";
         }},
        {"export_html",
         [](AppWindow& win) {
             // Only the start of the message is compared because a file name follows. The file
             // itself is checked too, under the open document's name without its extension.
             return win.feedback->status_message.starts_with("已导出 _exports/") &&
                    fs::exists(win.vault.root() / "_exports" /
                               (win.doc->path.stem().string() + ".html"));
         }},
    };
    for (const Case& c : cases) {
        update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
            // The cases share one window, so each starts from a known state. This matters most for
            // toggles: a terminal still open from an earlier case would be closed by
            // toggle_terminal, and its check would fail. States that are not dialogs are reset one
            // by one.
            close_all_modals(win, cx);
            win.graph_view->show_graph_view = false;
            win.chrome->zen_mode = false;
            win.chrome->left_sidebar_open = true;
            win.terminal->terminal_open = false;
            win.find->find_bar_open = false;
            win.tree->file_tree_sort_desc = false;
            win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
                e.set_content("plain text", ecx);
            });
            execute_command(win, c.id, nullptr, cx);
        });
        // Checked after the update has returned, so the state is read from the window once the
        // command and its update are complete.
        EXPECT_TRUE(c.done(w())) << c.id;
    }
}

}  // namespace
}  // namespace ombrix::app::palette_test
