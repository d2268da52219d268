// A new note: the text the program writes into it links nowhere and leaves
// no link open, and its name and heading agree and count on across a
// restart of the window.

#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::new_note_test {
namespace {

class NewNoteTest : public WindowFixture {
protected:
    // Opens the window in `locale` and makes one new note at the vault's root.
    fs::path new_note(const char* locale) {
        update([&](AppWindow& win, auto& cx) {
            win.appearance->locale = locale;
            create_new_note_in(win, std::nullopt, nullptr, cx);
        });
        return w().doc->path;
    }
};

TEST_F(NewNoteTest, ALinkTypedBelowTheStarterTextIsTheOnlyLink) {
    for (const char* locale : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(locale);
        open();
        const fs::path note = new_note(locale);
        // The user's first line, typed under the program's text and saved.
        update([](AppWindow& win, auto& cx) {
            win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
                const size_t end = e.content().size();
                e.replace_text_in_range(ByteRange{end, end}, "See [[Beta]]\n", ecx);
            });
            save_current_note(win, cx);
        });
        ASSERT_TRUE(read_text(note).ends_with("See [[Beta]]\n"));
        const std::string stem = note.stem().string();
        auto backlinks = w().graph.get_backlinks("Beta");
        EXPECT_NE(std::find(backlinks.begin(), backlinks.end(), stem), backlinks.end())
            << "Beta lost the link typed in " << stem;
        for (const std::string& target : w().graph.get_forward_links(stem)) {
            EXPECT_TRUE(target == "Beta" || target == "双链") << "a junk link: " << target;
        }
        fs::remove(note);
    }
}

TEST_F(NewNoteTest, NameAndHeadingAgreeAndCountOnAfterARestart) {
    open();
    fs::path first = new_note("en-US");
    EXPECT_EQ(first.filename(), "Untitled 1.md");
    EXPECT_TRUE(read_text(first).starts_with("# Untitled 1\n"));
    // A new window counts from 1 again, past the names already taken.
    open();
    fs::path second = new_note("en-US");
    EXPECT_EQ(second.filename(), "Untitled 2.md");
    EXPECT_TRUE(read_text(second).starts_with("# Untitled 2\n")) << read_text(second);
    fs::path third = new_note("en-US");
    EXPECT_EQ(third.filename(), "Untitled 3.md");
    EXPECT_TRUE(read_text(third).starts_with("# Untitled 3\n"));
}

}  // namespace
}  // namespace ombrix::app::testing::new_note_test
