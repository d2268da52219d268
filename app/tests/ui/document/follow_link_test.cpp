// Following the wiki-link under the caret in the source view: Alt+Enter and
// the palette's command open the note the link names, at its heading.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/window_fixture.hpp"

namespace follow_link_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class FollowLinkTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        write_text(vault_dir / "Source.md", "Go to [[Beta]] or [[Gamma#Section two]] now.\n");
        write_text(vault_dir / "Gamma.md",
                   "# Gamma\n\n## Section one\n\nText.\n\n## Section two\n");
    }

    // The source note in the source view, the caret at `offset`, focused.
    void edit_source_at(size_t offset) {
        update([&](AppWindow& win, auto& cx) {
            open_note(win, vault_dir / "Source.md", cx);
            win.doc->is_editing = true;
            win.update_editor(win.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext&) {
                e.selected_range = {offset, offset};
            });
        });
        // Focus once the editor is on screen.
        update([&](AppWindow& win, auto&) { win.doc->editor.focus.focus(tw->window()); });
        ASSERT_TRUE(w().doc->editor.focus.is_focused(tw->window()));
    }
};

TEST_F(FollowLinkTest, TheLinkUnderTheCaretOpensItsNoteAndHeading) {
    open();
    ASSERT_TRUE(bind_editor_keys(*app));  // as the program does at start
    const std::string text = "Go to [[Beta]] or [[Gamma#Section two]] now.\n";
    struct Case {
        const char* name;
        size_t caret;
        const char* note;
        std::optional<std::string> heading;
    } cases[] = {
        {"a note", text.find("Beta") + 2, "Beta.md", std::nullopt},
        {"a note's heading", text.find("Section") + 1, "Gamma.md", "Section two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_source_at(c.caret);
        tw->type_keys("alt-enter");
        tw->draw();
        EXPECT_EQ(w().doc->path, vault_dir / c.note);
        EXPECT_EQ(w().doc->jump_heading, c.heading);

        edit_source_at(c.caret);
        update([](AppWindow& win, auto& cx) {
            execute_command(win, "follow_link_at_cursor", nullptr, cx);
        });
        EXPECT_EQ(w().doc->path, vault_dir / c.note) << "the palette command opens it too";
    }

    // Outside any link nothing opens.
    edit_source_at(1);
    tw->type_keys("alt-enter");
    EXPECT_EQ(w().doc->path, vault_dir / "Source.md");
}

}  // namespace

}  // namespace follow_link_test
