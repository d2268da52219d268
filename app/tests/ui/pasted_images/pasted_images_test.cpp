// Pasted images land in the vault as files; the base board's status write.

#include <regex>
#include <set>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::pasted_images_test {
namespace {

using testing::read_text;
using testing::WindowFixture;
using testing::write_text;

// Follows a pasted image from the editor's event to a file under assets/ and back into the text as
// an embed, and checks writing a note's status. edit() sets the open note's text, the app code
// then works on the window, and the tests compare the editor, the status message and the bytes on
// disk. The status test also covers the case where the same note has unsaved edits in the editor.
class PastedImagesTest : public WindowFixture {
protected:
    // Empties the editor first, so that the offsets 0, 0 are valid whatever it held. The text then
    // goes in as an edit, which leaves the note dirty and the caret behind the text, where a
    // pasted image is expected.
    void edit(const std::string& text) {
        update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
            win.doc->is_editing = true;
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  e.set_content("", ecx);
                                  e.apply_text_edit(0, 0, text, ecx);
                              });
        });
    }
    std::string editor_text() { return w().editor_text(w().doc->editor, *app); }
};

TEST_F(PastedImagesTest, PngAndWebpBecomeFilesWithTheClipboardsBytes) {
    open();
    struct Case {
        const char* extension;
        std::string bytes;
        const char* suffix;
    };
    // The lengths are given because the data has zero bytes, at which a plain C string would end:
    // 8 + 3 = 11 for the first and 4 + 4 + 8 = 16 for the second. The second extension has spaces,
    // a dot and mixed case, and must still end up as ".webp".
    const Case cases[] = {
        {"png", std::string("\x89PNG\r\n\x1a\n\0\x01\x02", 11), ".png"},
        {" .WebP ", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), ".webp"},
    };
    for (const Case& c : cases) {
        edit("before ");
        update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
            win.doc->auto_save = false;
            win.update_editor(win.doc->editor, cx.app(), [&](MarkdownEditor&, EditorContext& ecx) {
                // Sent as the editor's own event rather than by calling the handler, so the link
                // between the two is tested as well.
                ecx.emit(MarkdownEditorEvent::ImagePasted{c.extension, c.bytes});
            });
        });
        // Lets the work started by the event finish before the text is read.
        tw->run_until_parked();
        std::smatch m;
        const std::string text = editor_text();
        // The backslash at the end of the first part escapes the dot that begins the suffix.
        // regex_match needs the whole text to fit, so the embed must follow "before " with nothing
        // after it.
        const std::regex embed(std::string("before !\\[\\[(assets/Pasted_Image_[0-9]+)\\") +
                               c.suffix + "\\]\\]");
        ASSERT_TRUE(std::regex_match(text, m, embed)) << text;
        // The captured group stops before the suffix, so it is added again here.
        const fs::path file = vault_dir / (m[1].str() + c.suffix);
        EXPECT_EQ(read_text(file), c.bytes);
        EXPECT_NE(w().feedback->status_message.find("已粘贴图片至 assets/"), std::string::npos);
    }
}

TEST_F(PastedImagesTest, ImagesInOneMillisecondNeverOverwriteEachOther) {
    open();
    std::set<std::string> paths;
    // Thirty saves in a tight loop make it likely that several fall in the same millisecond. A
    // name used twice shows up as a failed insert into the set.
    for (int i = 0; i < 30; ++i) {
        auto rel = save_pasted_image_to_vault(w(), "png", "image " + std::to_string(i));
        ASSERT_TRUE(rel);
        EXPECT_TRUE(paths.insert(*rel).second) << *rel;
        EXPECT_EQ(read_text(vault_dir / *rel), "image " + std::to_string(i));
    }
}

TEST_F(PastedImagesTest, AFailedWriteIsReportedAndInsertsNothing) {
    open();
    // A plain file named "assets" stands in the way of the folder, so the image cannot be written.
    write_text(vault_dir / "assets", "a file where the folder should be");
    edit("text");
    update([](AppWindow& win, ui::Context<AppWindow>& cx) {
        handle_pasted_image_in_editor(win, "png", "bytes", cx);
    });
    EXPECT_EQ(editor_text(), "text");
    EXPECT_EQ(w().feedback->status_message, "粘贴图片保存失败");
    // Spaces and leading dots are dropped and letters made small; when nothing is left, "png" is
    // used.
    EXPECT_EQ(normalise_image_extension(" ..JPG "), "jpg");
    EXPECT_EQ(normalise_image_extension("  "), "png");
}

TEST_F(PastedImagesTest, StatusWriteKeepsTheOpenNotesUnsavedEdits) {
    open();
    write_text(vault_dir / "Task.md", "---\ntitle: Task\n---\nold body\n");
    write_text(vault_dir / "Other.md", "plain\n");
    update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
        // The notes were written after the vault was opened, so the tree is read again before one
        // is opened.
        win.vault.refresh_tree();
        open_note(win, vault_dir / "Task.md", cx);
    });
    edit("new body\n");
    ASSERT_TRUE(w().doc->note_dirty);
    // What the base board's status event calls.
    update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
        // The open note with unsaved edits comes first and the closed one second, which is why the
        // last status message names Other.md.
        ASSERT_TRUE(update_note_status_frontmatter(win, vault_dir / "Task.md", "Done", cx));
        ASSERT_TRUE(update_note_status_frontmatter(win, vault_dir / "Other.md", "Todo", cx));
    });
    const std::string task = read_text(vault_dir / "Task.md");
    // edit() replaced everything in the editor, yet the title is still in the file: the front
    // matter is kept apart from the text being edited.
    EXPECT_NE(task.find("title: Task"), std::string::npos) << task;
    EXPECT_NE(task.find("status: Done"), std::string::npos) << task;
    EXPECT_NE(task.find("new body"), std::string::npos) << task;
    EXPECT_NE(read_text(vault_dir / "Other.md").find("status: Todo"), std::string::npos);
    EXPECT_EQ(w().feedback->status_message, "Other.md 状态 → Todo");
    // A later save of the open note keeps the status.
    edit("newer body\n");
    // This save writes the front matter again, so the status must also have reached the open
    // document. With only the file changed, the save would drop it.
    update([](AppWindow& win, ui::Context<AppWindow>& cx) { save_current_note(win, cx); });
    EXPECT_NE(read_text(vault_dir / "Task.md").find("status: Done"), std::string::npos);

    // A note that cannot be read is reported, nothing is written.
    update([&](AppWindow& win, ui::Context<AppWindow>& cx) {
        EXPECT_FALSE(update_note_status_frontmatter(win, vault_dir / "Missing.md", "Done", cx));
    });
    EXPECT_FALSE(fs::exists(vault_dir / "Missing.md"));
}

}  // namespace
}  // namespace ombrix::app::pasted_images_test
