// The note editor's context menu: which rows show, where it opens, what
// its items do.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::editor_menu_test {
namespace {

using testing::WindowFixture;

class EditorMenuTest : public WindowFixture {
protected:
    // The note in the source view with `text`, the selection [start, end)
    // and a right-click at (x, y).
    void right_click(const std::string& text, size_t start, size_t end, float x = 400,
                     float y = 300) {
        update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
            win.doc->is_editing = true;
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  // Text, then selection, then the event: the menu's rows depend
                                  // on both, so the event comes last. It is emitted directly, so
                                  // (x, y) places the menu but does not move the caret.
                                  e.set_content(text, ecx);
                                  e.selected_range = ByteRange{start, end};
                                  // Reset because a test calls this several times on one editor.
                                  e.selection_reversed = false;
                                  ecx.emit(MarkdownEditorEvent::ContextMenu{x, y});
                              });
        });
        // The rows can be looked up only once a frame has been built with the menu open.
        tw->draw();
    }
};

TEST_F(EditorMenuTest, LinkRowsShowForACaretTouchingTheBrackets) {
    open();
    struct Case {
        const char* name;
        std::string text;
        size_t caret;
        bool link;
    };
    // The link covers bytes 4 to 12 and both ends count as touching it. In the last case byte 5
    // lies between the brackets, but the name before "|" is blank, so there is nothing to open.
    const Case cases[] = {
        {"just before [[", "see [[Beta]] now", 4, true},
        {"just after ]]", "see [[Beta]] now", 12, true},
        {"inside the name", "see [[Beta]] now", 8, true},
        {"outside", "see [[Beta]] now", 14, false},
        {"an empty name before |", "a [[ |x]] b", 5, false},
    };
    for (const Case& c : cases) {
        right_click(c.text, c.caret, c.caret);
        // The menu itself opens in each case; only the two link rows depend on the caret.
        ASSERT_TRUE(w().doc->editor_context_menu) << c.name;
        EXPECT_EQ(tw->find("ed-ctx-open-wikilink").has_value(), c.link) << c.name;
        EXPECT_EQ(tw->find("ed-ctx-split-wikilink").has_value(), c.link) << c.name;
        if (c.link) {
            EXPECT_NE(tw->find("ed-ctx-open-wikilink")->text.find("[[Beta]]"), std::string::npos);
        }
    }
}

// A right-click inside "[[…]]" opens the menu alone: no completion bar
// above the text, so nothing moves under the menu.
TEST_F(EditorMenuTest, RightClickInsideALinkOpensOnlyTheMenu) {
    open();
    // Byte 8 stands after "[[Be", which would be a completion prefix if it had been typed.
    right_click("see [[Beta]] now", 8, 8);
    ASSERT_TRUE(w().doc->editor_context_menu);
    EXPECT_FALSE(w().doc->editor.entity.read(*app).completion_active);
    EXPECT_FALSE(tw->find("inline-completion-panel"));
    EXPECT_TRUE(tw->find("ed-ctx-open-wikilink"));
}

TEST_F(EditorMenuTest, RowsFollowTheSelectionAndItemsAct) {
    open();
    right_click("alpha\nbeta", 0, 0);
    EXPECT_FALSE(tw->find("ed-ctx-ask-agent"));
    EXPECT_FALSE(tw->find("ed-ctx-case-upper"));
    EXPECT_TRUE(tw->find("ed-fmt-bold"));
    EXPECT_TRUE(tw->find("ed-ctx-select-all"));

    // Bytes 0 to 5 are "alpha", a selection within one line: the rows for a selection appear, but
    // sorting needs more than one line.
    right_click("alpha\nbeta", 0, 5);
    EXPECT_TRUE(tw->find("ed-ctx-ask-agent"));
    EXPECT_TRUE(tw->find("ed-ctx-case-upper"));
    EXPECT_FALSE(tw->find("ed-ctx-sort-asc"));
    auto shot = fs::temp_directory_path() / "ombrix_editor_menu.png";
    ASSERT_TRUE(tw->save_png(shot.string()));

    // Bytes 0 to 10 take in both lines, so sorting is offered and has an order to change.
    right_click("beta\nalpha", 0, 10);
    EXPECT_TRUE(tw->find("ed-ctx-sort-asc"));
    ASSERT_TRUE(tw->click("ed-ctx-sort-asc"));
    tw->draw();
    EXPECT_FALSE(w().doc->editor_context_menu);
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), "alpha\nbeta");

    right_click("word", 0, 4);
    ASSERT_TRUE(tw->click("ed-fmt-bold"));
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), "**word**");
}

TEST_F(EditorMenuTest, OpensUpwardsNearTheBottom) {
    open();
    right_click("text", 0, 0, 400, 700);
    auto box = tw->find("editor-context-menu");
    ASSERT_TRUE(box);
    EXPECT_LT(box->bounds.origin.y, 700);
    // The bottom edge stays at or above the pointer, with half a pixel allowed for rounding.
    EXPECT_LE(box->bounds.origin.y + box->bounds.size.height, 700.5f);
}

}  // namespace
}  // namespace ombrix::app::editor_menu_test
