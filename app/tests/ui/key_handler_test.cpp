// Keys that reach the window root: Escape's order, the chords and the
// presentation keys, typed through an offscreen window.

#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/appearance/font_size.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/editor_bridge.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "window_fixture.hpp"

namespace key_handler_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Several tests run many cases in one window, so the fixture adds a way back to a known state
// between them. Most tests set window state directly through update(), send keys through tw, then
// read the state back through w(). That way a check covers what a key did without depending on
// other keys to prepare the scene.
class KeyHandlerTest : public WindowFixture {
protected:
    // Back to the note's preview with nothing open.
    void reset() {
        // Writes the state directly instead of pressing keys, so it works whatever the last case
        // left open. It leaves the terminal, the find bar, the right panel's tab and the font size
        // alone. Cases that touch those depend on table order or undo them: "ctrl-j shows the
        // terminal" needs the terminal still closed, and "ctrl-`" opens it first in its setup.
        update([](AppWindow& w, ui::Context<AppWindow>& cx) {
            w.doc->view_kind = ViewKind::Markdown;
            w.doc->is_editing = false;
            w.graph_view->show_graph_view = false;
            w.search->search_modal_open = w.command_palette->palette_open =
                w.settings->settings_open = w.templates->template_modal_open = false;
            w.marketplace->marketplace_open = w.shortcuts->shortcuts_open =
                w.quick_capture->quick_capture_open = w.slides->slides_open = false;
            // Both are optionals whose presence means shown. Escape spends a press on them before
            // it reaches any dialog, so one left behind would change what the next press closes.
            w.panes->tab_context_menu.reset();
            w.nav->hover_preview.reset();
            // Both sidebars start open, so a flip shows as false and the untouched side shows as
            // true.
            w.chrome->left_sidebar_open = w.chrome->right_sidebar_open = true;
            // These two values are the opposite of what the file finder sets, so the ctrl-p case
            // can only pass if the key changed them.
            w.search->search_file_names_only = false;
            w.search->search_grouped = true;
            // The text is four bytes long, which the selection cases rely on. The caret is set
            // after the content, so it ends at byte 0 wherever set_content leaves it, and the
            // placeholder cases expect their text in front of "word" for that reason. The
            // completion popup is closed because an open one takes Escape for itself.
            w.update_editor(w.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
                e.set_content("word", ecx);
                e.selected_range = ByteRange{0, 0};
                e.completion_active = false;
            });
        });
    }

public:
    // The accessors are public because the table's checks are lambdas that take a KeyHandlerTest&.
    // A test body is a class derived from the fixture, and C++ does not let it reach protected
    // members through a reference to the base.
    AppWindow& win() { return w(); }
    ui::TestWindow& test_window() { return *tw; }
    // Reads the text of the search field, where ctrl-g and ctrl-shift-o leave their prefix, ":"
    // for a line and "@" for a heading.
    std::string search_text() { return w().editor_text(w().search->search_input, *app); }
    std::string editor_text() { return w().editor_text(w().doc->editor, *app); }
};

}  // namespace

// Runs all rows in one window. A new chord needs a row whose check fails when the key does
// nothing, so its setup must start from the opposite of the expected result.
TEST_F(KeyHandlerTest, ChordTable) {
    open();
    using Setup = std::function<void(AppWindow&, ui::Context<AppWindow>&)>;
    using Check = std::function<void(KeyHandlerTest&)>;
    // The name goes into the failure trace, setup runs after reset() and may override it, keys is
    // in the form type_keys reads, and check sees the window after a draw.
    struct Case {
        const char* name;
        Setup setup;
        const char* keys;
        Check check;
    };
    auto none = [](AppWindow&, ui::Context<AppWindow>&) {};
    // Selects bytes 0 to 4, which is the whole of "word". Editing must be on as well, since ctrl-b
    // in the preview flips the sidebar instead of bolding.
    auto editing_with_selection = [](AppWindow& w, ui::Context<AppWindow>& cx) {
        w.doc->is_editing = true;
        w.update_editor(w.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext&) {
            e.selected_range = ByteRange{0, 4};
        });
    };
    const Case cases[] = {
        {"ctrl-p opens the file finder", none, "ctrl-p",
         [](KeyHandlerTest& t) {
             EXPECT_TRUE(t.win().search->search_modal_open);
             // Names only and ungrouped are both the reverse of what reset() sets.
             EXPECT_TRUE(t.win().search->search_file_names_only);
             EXPECT_FALSE(t.win().search->search_grouped);
         }},
        {"ctrl-o too", none, "ctrl-o",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().search->search_file_names_only); }},
        {"ctrl-shift-p opens the palette", none, "ctrl-shift-p",
         [](KeyHandlerTest& t) {
             EXPECT_TRUE(t.win().command_palette->palette_open);
             // Shift must lead to the palette alone. Without this check, a handler that ignored
             // Shift and opened the file finder too would go unnoticed.
             EXPECT_FALSE(t.win().search->search_modal_open);
         }},
        {"f1 opens the palette", none, "f1",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().command_palette->palette_open); }},
        {"ctrl-shift-f searches the text, grouped",
         [](AppWindow& w, ui::Context<AppWindow>&) {
             // Starts from the file finder's settings. With the values from reset() the check on
             // these two flags would hold even if the chord left them alone.
             w.search->search_file_names_only = true;
             w.search->search_grouped = false;
         },
         "ctrl-shift-f",
         [](KeyHandlerTest& t) {
             EXPECT_TRUE(t.win().search->search_modal_open);
             EXPECT_FALSE(t.win().search->search_file_names_only);
             EXPECT_TRUE(t.win().search->search_grouped);
         }},
        {"ctrl-g goes to a line", none, "ctrl-g",
         [](KeyHandlerTest& t) { EXPECT_EQ(t.search_text(), ":"); }},
        {"ctrl-shift-o goes to a heading", none, "ctrl-shift-o",
         [](KeyHandlerTest& t) { EXPECT_EQ(t.search_text(), "@"); }},
        {"ctrl-b in the preview flips the left sidebar", none, "ctrl-b",
         [](KeyHandlerTest& t) {
             EXPECT_FALSE(t.win().chrome->left_sidebar_open);
             EXPECT_TRUE(t.win().chrome->right_sidebar_open);
         }},
        {"ctrl-alt-b flips the right sidebar", none, "ctrl-alt-b",
         [](KeyHandlerTest& t) {
             // The left side is checked too, because ctrl-b without Alt flips that one.
             EXPECT_TRUE(t.win().chrome->left_sidebar_open);
             EXPECT_FALSE(t.win().chrome->right_sidebar_open);
         }},
        {"ctrl-\\ flips the left sidebar", none, "ctrl-\\",
         [](KeyHandlerTest& t) { EXPECT_FALSE(t.win().chrome->left_sidebar_open); }},
        {"ctrl-shift-\\ flips the right sidebar", none, "ctrl-shift-\\",
         [](KeyHandlerTest& t) {
             EXPECT_TRUE(t.win().chrome->left_sidebar_open);
             EXPECT_FALSE(t.win().chrome->right_sidebar_open);
         }},
        {"ctrl-, opens the settings", none, "ctrl-,",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().settings->settings_open); }},
        {"ctrl-, again closes them",
         [](AppWindow& w, ui::Context<AppWindow>&) { w.settings->settings_open = true; }, "ctrl-,",
         [](KeyHandlerTest& t) { EXPECT_FALSE(t.win().settings->settings_open); }},
        {"ctrl-t opens templates and closes the search",
         [](AppWindow& w, ui::Context<AppWindow>&) { w.search->search_modal_open = true; },
         "ctrl-t",
         [](KeyHandlerTest& t) {
             // Opening one dialog has to close the other, so the search is opened in the setup.
             EXPECT_TRUE(t.win().templates->template_modal_open);
             EXPECT_FALSE(t.win().search->search_modal_open);
         }},
        {"ctrl-shift-x flips the marketplace", none, "ctrl-shift-x",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().marketplace->marketplace_open); }},
        {"ctrl-shift-/ opens the shortcut sheet", none, "ctrl-shift-/",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().shortcuts->shortcuts_open); }},
        {"ctrl-shift-i opens quick capture", none, "ctrl-shift-i",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().quick_capture->quick_capture_open); }},
        {"ctrl-e switches to the source view", none, "ctrl-e",
         [](KeyHandlerTest& t) {
             EXPECT_TRUE(t.win().doc->is_editing);
             // The switch must also move the keyboard focus, or the next typed letter would not
             // reach the source text.
             EXPECT_EQ(t.win().focused_slot(t.test_window().window()), FocusSlot::MainEditor);
         }},
        {"ctrl-k without a selection opens the palette", none, "ctrl-k",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().command_palette->palette_open); }},
        {"ctrl-k on a canvas opens the palette",
         [](AppWindow& w, ui::Context<AppWindow>&) {
             // Editing is on here as well, which shows that the flag alone does not make ctrl-k a
             // link key: the view must also be Markdown.
             w.doc->view_kind = ViewKind::Canvas;
             w.doc->is_editing = true;
         },
         "ctrl-k", [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().command_palette->palette_open); }},
        {"ctrl-k with a selection makes a link", editing_with_selection, "ctrl-k",
         [](KeyHandlerTest& t) {
             EXPECT_EQ(t.editor_text(), "[word](https://)");
             EXPECT_FALSE(t.win().command_palette->palette_open);
         }},
        {"ctrl-b with a selection bolds it", editing_with_selection, "ctrl-b",
         [](KeyHandlerTest& t) {
             EXPECT_EQ(t.editor_text(), "**word**");
             // While editing, the chord belongs to the text, so the sidebar that it flips in the
             // preview must stay open.
             EXPECT_TRUE(t.win().chrome->left_sidebar_open);
         }},
        {"ctrl-b while editing without a selection bolds a placeholder",
         [](AppWindow& w, ui::Context<AppWindow>&) { w.doc->is_editing = true; }, "ctrl-b",
         [](KeyHandlerTest& t) {
             // With an empty selection at byte 0 the placeholder goes in at the caret, in front of
             // "word", and already carries its markers.
             EXPECT_EQ(t.editor_text(), "**加粗文本**word");
             EXPECT_TRUE(t.win().chrome->left_sidebar_open);
         }},
        {"ctrl-\\ while editing hides the sidebar",
         [](AppWindow& w, ui::Context<AppWindow>&) { w.doc->is_editing = true; }, "ctrl-\\",
         [](KeyHandlerTest& t) {
             // Unlike ctrl-b, this chord keeps its sidebar meaning in the source view and must
             // leave the text alone.
             EXPECT_EQ(t.editor_text(), "word");
             EXPECT_FALSE(t.win().chrome->left_sidebar_open);
         }},
        // The editor's delete-line key (see the editor's own tests).
        {"ctrl-shift-k while editing opens no palette",
         [](AppWindow& w, ui::Context<AppWindow>&) { w.doc->is_editing = true; }, "ctrl-shift-k",
         [](KeyHandlerTest& t) { EXPECT_FALSE(t.win().command_palette->palette_open); }},
        {"ctrl-i without a selection inserts the italic placeholder",
         [](AppWindow& w, ui::Context<AppWindow>&) { w.doc->is_editing = true; }, "ctrl-i",
         [](KeyHandlerTest& t) { EXPECT_EQ(t.editor_text(), "*斜体文本*word"); }},
        {"ctrl-a in the preview selects every block", none, "ctrl-a",
         [](KeyHandlerTest& t) {
             // Anchor and focus are block indices and both ends are included: with three blocks
             // the selection runs from 0 to 2. The subtraction on the next check is unsigned, so
             // the document needs at least one block.
             EXPECT_EQ(t.win().preview->preview_selection_anchor, 0u);
             EXPECT_EQ(t.win().preview->preview_selection_focus,
                       t.win().doc->document.blocks.size() - 1);
         }},
        {"ctrl-= zooms in", none,
         "ctrl-=", [](KeyHandlerTest& t) { EXPECT_EQ(t.win().appearance->preview_font_size, 16); }},
        {"ctrl-- zooms out", none, "ctrl--",
         [](KeyHandlerTest& t) { EXPECT_EQ(t.win().appearance->preview_font_size, 14); }},
        {"ctrl-f opens the find bar", none, "ctrl-f",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().find->find_bar_open); }},
        {"ctrl-shift-a turns to the agent", none, "ctrl-shift-a",
         [](KeyHandlerTest& t) {
             // reset() already opens this sidebar, so the tab below is the check that shows the
             // key worked. This one shows that the chord does not close the sidebar.
             EXPECT_TRUE(t.win().chrome->right_sidebar_open);
             EXPECT_EQ(t.win().right_sidebar->right_panel_tab, RightPanelTab::Ai);
         }},
        {"ctrl-j shows the terminal", none, "ctrl-j",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().terminal->terminal_open); }},
        {"ctrl-` hides it again",
         [](AppWindow& w, ui::Context<AppWindow>&) { w.terminal->terminal_open = true; }, "ctrl-`",
         [](KeyHandlerTest& t) { EXPECT_FALSE(t.win().terminal->terminal_open); }},
        {"ctrl-d opens today's daily note", none, "ctrl-d",
         [](KeyHandlerTest& t) { EXPECT_EQ(t.win().doc->path.filename(), "2025-03-14.md"); }},
        {"ctrl-n creates a note in the root", none, "ctrl-n",
         [](KeyHandlerTest& t) {
             // Compares only the start of the name, so the check does not depend on what follows
             // it. The parent folder is checked apart, because the note must land in the vault's
             // root.
             EXPECT_TRUE(t.win().doc->path.filename().string().starts_with("未命名笔记"));
             EXPECT_EQ(t.win().doc->path.parent_path(), t.win().vault.root());
         }},
        {"ctrl-s saves the note",
         [](AppWindow& w, ui::Context<AppWindow>& cx) {
             w.doc->is_editing = true;
             // An edit over the empty range 0 to 0 is an insertion, so "word" becomes "saved
             // word".
             w.update_editor(w.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
                 e.apply_text_edit(0, 0, "saved ", ecx);
             });
         },
         "ctrl-s",
         [](KeyHandlerTest& t) {
             // Reads the file back from disk, since the editor would hold the new text even if
             // nothing had been saved.
             EXPECT_NE(read_text(t.win().doc->path).find("saved word"), std::string::npos);
         }},
        {"ctrl-shift-s exports the share card", none, "ctrl-shift-s",
         [](KeyHandlerTest& t) {
             // The message ends in the exported file's name, so only its fixed start is compared.
             // The file itself is checked next: for a note Alpha.md it is _exports/Alpha_Card.svg.
             EXPECT_TRUE(t.win().feedback->status_message.starts_with(
                 "🖼️ 已生成分享卡片 _exports/"));
             EXPECT_TRUE(fs::exists(t.win().vault.root() / "_exports" /
                                    (t.win().doc->path.stem().string() + "_Card.svg")));
         }},
        {"ctrl-shift-e reveals the open file", none, "ctrl-shift-e",
         [](KeyHandlerTest& t) { EXPECT_TRUE(t.win().chrome->left_sidebar_open); }},
        {"ctrl-0 resets the size",
         [](AppWindow& w, ui::Context<AppWindow>& cx) {
             // Goes up from 15 to 16 first. At the starting size, a ctrl-0 that did nothing would
             // pass.
             adjust_font_size(w, FontSizeStep::Larger, cx);
         },
         "ctrl-0", [](KeyHandlerTest& t) { EXPECT_EQ(t.win().appearance->preview_font_size, 15); }},
    };
    // The order matters: reset() clears the last row's state, the setup builds on that, the keys
    // act on the result, and the draw lets the window catch up before the check reads it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        update(c.setup);
        tw->type_keys(c.keys);
        tw->draw();
        c.check(*this);
        // reset() does not cover the font size, so it is put back here. Otherwise the 16 left by
        // the zoom-in row would make the zoom-out row end at 15 instead of 14.
        update([](AppWindow& w, ui::Context<AppWindow>& cx) {
            adjust_font_size(w, FontSizeStep::Reset, cx);
        });
    }
}

TEST_F(KeyHandlerTest, TabAndHistoryChords) {
    open();
    reset();
    // Beta is opened last, so it is the current note and Alpha is one step back in the history.
    update([&](AppWindow& w, ui::Context<AppWindow>& cx) {
        open_note(w, vault_dir / "Alpha.md", cx);
        open_note(w, vault_dir / "Beta.md", cx);
    });
    // The lambda returns a copy of the pane, so each call shows the state after the latest key.
    // Values kept across keys must be copied too: a reference into the returned pane would dangle
    // at the end of the statement.
    auto pane = [&]() { return *w().panes->workspace.active_pane(); };
    const size_t n = pane().items.size();
    // The steps below index tabs 0 and 1, so the test stops here if there are fewer.
    ASSERT_GE(n, 2u);
    EXPECT_EQ(w().doc->path.filename(), "Beta.md");

    // These two walk the history of opened notes, so the open file's name is compared, while the
    // chords after them are judged by tab position.
    tw->type_keys("ctrl-[");
    EXPECT_EQ(w().doc->path.filename(), "Alpha.md");
    tw->type_keys("ctrl-]");
    EXPECT_EQ(w().doc->path.filename(), "Beta.md");

    // The digit counts from one and the index from zero, so ctrl-1 gives index 0. The next chord
    // steps right to 1, and ctrl-alt-left steps back to 0.
    tw->type_keys("ctrl-1");
    EXPECT_EQ(pane().active_index, 0u);
    tw->type_keys("ctrl-shift-]");
    EXPECT_EQ(pane().active_index, 1u);
    tw->type_keys("ctrl-alt-left");
    EXPECT_EQ(pane().active_index, 0u);
    // Moving the first tab right; moving it left from the start does nothing.
    const auto first = pane().items[0];
    tw->type_keys("ctrl-alt-shift-left");
    EXPECT_EQ(pane().items[0], first);
    // The tab moves from index 0 to 1 and stays the active one, so the active index has to move
    // with it.
    tw->type_keys("ctrl-alt-shift-right");
    EXPECT_EQ(pane().items[1], first);
    EXPECT_EQ(pane().active_index, 1u);
    // Closes the active tab alone, so the count drops from n to n - 1.
    tw->type_keys("ctrl-w");
    EXPECT_EQ(pane().items.size(), n - 1);
}

TEST_F(KeyHandlerTest, EscapeClosesMenusFirstThenOneDialogAtATime) {
    open();
    reset();
    // All four are open at once, which lets the order of closing show: three presses are needed,
    // one for the menu and card, then one for each dialog.
    update([](AppWindow& w, ui::Context<AppWindow>&) {
        w.search->search_modal_open = true;
        w.settings->settings_open = true;
        w.panes->tab_context_menu = TabContextMenuState{};
        w.nav->hover_preview = HoverPreviewState{};
    });
    // The tab menu and the hover card go together; no dialog closes.
    tw->type_keys("escape");
    EXPECT_FALSE(w().panes->tab_context_menu);
    EXPECT_FALSE(w().nav->hover_preview);
    EXPECT_TRUE(w().search->search_modal_open);
    EXPECT_TRUE(w().settings->settings_open);
    // Then the search dialog, then the settings dialog.
    tw->type_keys("escape");
    EXPECT_FALSE(w().search->search_modal_open);
    EXPECT_TRUE(w().settings->settings_open);
    tw->type_keys("escape");
    EXPECT_FALSE(w().settings->settings_open);
}

TEST_F(KeyHandlerTest, EscapeWithTheCompletionPopupOnlyHidesIt) {
    open();
    reset();
    // Settings is open as well, so its staying open shows that the press went to the popup alone.
    // The selected row starts at 2 because a 0 could not show that it is put back to the start.
    update([](AppWindow& w, ui::Context<AppWindow>& cx) {
        w.settings->settings_open = true;
        w.doc->completion_selected = 2;
        w.update_editor(w.doc->editor, cx.app(),
                        [](MarkdownEditor& e, EditorContext&) { e.completion_active = true; });
    });
    tw->type_keys("escape");
    // Reads the flag from the editor entity, where the popup's visibility lives. The selected row
    // is kept in the document state, so hiding the popup has to update both.
    EXPECT_FALSE(w().doc->editor.entity.read(*app).completion_active);
    EXPECT_EQ(w().doc->completion_selected, 0u);
    EXPECT_TRUE(w().settings->settings_open);
}

TEST_F(KeyHandlerTest, PresentationKeysPageSlidesButModifiedArrowsDoNot) {
    open();
    reset();
    // The two "---" lines split the text into three slides, with indices 0 to 2.
    update([](AppWindow& w, ui::Context<AppWindow>&) {
        w.doc->raw_text = "one\n\n---\n\ntwo\n\n---\n\nthree\n";
        w.slides->slides_open = true;
        w.slides->slide_index = 0;
    });
    // Holds the slide and the fullscreen state expected after the keys. Rows are not reset
    // between, so each one continues from the row before and their order matters.
    struct Case {
        const char* keys;
        size_t slide;
        bool fullscreen;
    };
    // From slide 0, right gives 1 and space gives 2. Page down stays at 2, the last slide, and up
    // goes back to 1. The arrow with Ctrl and Alt changes nothing. "f" turns fullscreen off and
    // Shift+F turns it on again. The final two lefts go to 0 and stay there.
    const Case cases[] = {
        {"right", 1, true},   {"space", 2, true},         {"pagedown", 2, true},
        {"up", 1, true},      {"ctrl-alt-left", 1, true}, {"f", 1, false},
        {"shift-f", 1, true}, {"left left", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        tw->type_keys(c.keys);
        EXPECT_EQ(w().slides->slide_index, c.slide);
        EXPECT_EQ(w().slides->slides_fullscreen, c.fullscreen);
    }
}

// A note opened from the tree leaves a tree row selected: the slides still
// take the arrows and Enter, and the hidden tree does not move behind them.
// Without slides, Alt with an arrow or Enter is not the tree's either.
TEST_F(KeyHandlerTest, SlidesTakeArrowsAndEnterBeforeTheTree) {
    // The last step moves the tree from row 1 to row 2, so the tree needs a row there. The extra
    // note is written before the window opens.
    write_text(vault_dir / "Gamma.md", "# Gamma\n");
    open();
    reset();
    update([](AppWindow& w, ui::Context<AppWindow>&) {
        // Four slides, indices 0 to 3, so the key sequence below never runs into the last slide's
        // limit and each press must change the index.
        w.doc->raw_text = "one\n\n---\n\ntwo\n\n---\n\nthree\n\n---\n\nfour\n";
        // Row 1 has a row above it and one below, so a leaked Up would show as well as a leaked
        // Down.
        w.tree->selected_tree_row = 1;
        w.slides->slides_open = true;
        w.slides->slide_index = 0;
    });
    // A copy of the path, taken before any key. Inside this test the local name hides the
    // open_note function used elsewhere in the file.
    const fs::path open_note = w().doc->path;
    // The rows build on each other: 0 to 1, 2 and 3, then back to 2 and 1. Enter pages forward
    // here, though on a selected tree row it could open a file.
    struct Case {
        const char* keys;
        size_t slide;
    } cases[] = {{"right", 1}, {"down", 2}, {"enter", 3}, {"up", 2}, {"left", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        tw->type_keys(c.keys);
        EXPECT_EQ(w().slides->slide_index, c.slide);
        EXPECT_EQ(w().tree->selected_tree_row, 1u) << "the tree stays where it was";
        EXPECT_EQ(w().doc->path, open_note) << "no tree row is opened";
    }

    // With the slides closed the tree can take keys again, so it is now the Alt modifier that has
    // to keep these away from it.
    update([](AppWindow& w, ui::Context<AppWindow>&) { w.slides->slides_open = false; });
    for (const char* keys : {"alt-down", "alt-up", "alt-enter"}) {
        SCOPED_TRACE(keys);
        tw->type_keys(keys);
        EXPECT_EQ(w().tree->selected_tree_row, 1u);
        EXPECT_EQ(w().doc->path, open_note);
    }
    // Also gives the checks above their meaning: the tree does react to arrows in this state, so
    // the unchanged row was not due to a tree that hears no keys.
    tw->type_keys("down");
    EXPECT_EQ(w().tree->selected_tree_row, 2u) << "a plain arrow still moves the tree";
}

// The handler's return value tells whether it used the key. A key it does not act on must come
// back as not taken, so that the editor or another handler can still have it.
TEST_F(KeyHandlerTest, OnlyKeysItActsOnAreTaken) {
    open();
    // The same key may appear twice with a different answer: ctrl-a is left to the editor in the
    // source view but taken in the preview.
    struct Case {
        const char* key;
        bool editing;
        bool taken;
    };
    const Case cases[] = {
        {"enter", false, false},  // no folder delete pending, no tree row
        {"ctrl-shift-c", false, false},
        {"ctrl-a", true, false},  // select all in the source view is the editor's
        {"ctrl-c", true, false},
        {"ctrl-i", false, false},  // italics only in the source view
        {"q", false, false},
        {"ctrl-a", false, true},
        {"escape", false, true},
        {"ctrl-j", false, true},  // taken even before the terminal exists
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        reset();
        // Runs after reset(), which turns editing off; the other way round each case would run as
        // a preview case.
        update([&](AppWindow& win, ui::Context<AppWindow>&) { win.doc->is_editing = c.editing; });
        auto keystroke = ui::Keystroke::parse(c.key);
        ASSERT_TRUE(keystroke);
        bool taken = false;
        // Calls the handler directly instead of typing through tw, because the test needs its
        // return value. The key therefore goes to this handler whatever has the focus.
        entity.update(*app, [&](AppWindow& win, ui::Context<AppWindow>& cx) {
            taken = win.handle_key_down(ui::KeyDownEvent{*keystroke, false}, tw->window(), cx);
        });
        EXPECT_EQ(taken, c.taken);
        // None of the listed keys should open a dialog, and this also catches a handler that acts
        // on a key but reports it as not taken.
        EXPECT_FALSE(w().search->search_modal_open || w().command_palette->palette_open ||
                     w().settings->settings_open);
    }
}

TEST_F(KeyHandlerTest, MovingTheCaretPastTheViewScrollsTheSourceView) {
    open();
    // The test walks the caret with down, up and ctrl-home, which are editor keys, so their
    // bindings are set up on the app first.
    ASSERT_TRUE(bind_editor_keys(*app));
    std::string text;
    // Two hundred lines are far more than the sixty the caret walks, so the end of the text does
    // not stop it early.
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
        win.doc->is_editing = true;
        win.update_editor(win.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            e.set_content(text, ecx);
            e.selected_range = ByteRange{0, 0};
        });
    });
    // Draws once before anything is measured, so the switch to the source view has taken effect
    // when focus and scroll offset are read.
    tw->draw();
    ASSERT_EQ(w().focused_slot(tw->window()), FocusSlot::MainEditor);
    EXPECT_EQ(w().doc->editor_scroll.offset().y, 0);
    // Walk the caret down past the bottom edge: the view follows it.
    for (int i = 0; i < 60; ++i) tw->type_keys("down");
    tw->draw();
    // This is the caret's position within the whole text, not on screen. The scroll offset is
    // measured from the same start and grows downwards, so the two can be compared directly.
    float y =
        w().doc->editor.entity.update(*app, [](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
            return e.y_offset_for_byte_offset(e.cursor());
        });
    float top = w().doc->editor_scroll.offset().y;
    float height = w().doc->editor_scroll.bounds().size.height;
    EXPECT_GT(top, 0) << "content " << w().doc->editor_scroll.content_size().height << " cursor "
                      << w().doc->editor.entity.read(*app).cursor() << " view " << height;
    // The caret must lie between the view's top and bottom edge. For example, with an offset of
    // 500 and a height of 600, its y has to be between 500 and 1100.
    EXPECT_GE(y, top);
    EXPECT_LE(y, top + height);
    // Back to the first line: the view returns to the very top.
    tw->type_keys("ctrl-home");
    for (int i = 0; i < 60; ++i) tw->type_keys("up");
    // Has to be exactly 0. Once the caret is on the first line the further Up presses have nowhere
    // to go, and they must not leave the view a little way down.
    EXPECT_EQ(w().doc->editor_scroll.offset().y, 0);
}
}  // namespace key_handler_test
