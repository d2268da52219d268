/*
 * Sends short texts through the quick capture dialog and checks the line that lands in the day's
 * note, together with the dialog's open flag and the status message. A test puts any existing
 * daily note on disk before it opens the window, then captures and reads the file back. The
 * expected texts hold fixed values, so the window's clock has to stand at 09:00 on 2025-03-14.
 */
#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/vault/crypto.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/window_fixture.hpp"

namespace quick_capture_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class QuickCaptureTest : public WindowFixture {
protected:
    fs::path daily() { return vault_dir / "Daily" / "2025-03-14.md"; }
    // Runs the dialog's whole cycle, each step in its own update: open, replace the input's text,
    // submit. It asserts nothing, so a caller can use it for captures that are meant to fail and
    // check the open flag afterwards.
    void capture(std::string_view text) {
        update([](AppWindow& win, auto& cx) { open_quick_capture(win, nullptr, cx); });
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(
                win.quick_capture->quick_capture_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(text, ecx); });
        });
        update([](AppWindow& win, auto& cx) { submit_quick_capture(win, cx); });
    }
    std::string status() { return w().feedback->status_message; }
};

TEST_F(QuickCaptureTest, CreatesTheDailyNoteAndAppendsTheThreeForms) {
    open();
    // With the folder absent at first, the capture has to create both it and the note.
    ASSERT_FALSE(fs::exists(vault_dir / "Daily"));
    capture("- [ ] buy milk");
    ASSERT_TRUE(fs::exists(daily()));
    EXPECT_FALSE(w().quick_capture->quick_capture_open);
    EXPECT_EQ(status(), "⚡ 已速记至今日日记 Daily/2025-03-14.md");
    // The short "[]" form is written out as a full "- [ ]" task, and plain text becomes a bullet.
    // The time goes after the marker, so the task stays a valid checklist item.
    capture("[] call back");
    capture("just a thought");
    std::string text = read_text(daily());
    EXPECT_TRUE(text.starts_with("---\ntitle: 2025-03-14 日记\n"));
    // Only the start and the end are compared; what the new note holds between them is left open.
    EXPECT_TRUE(
        text.ends_with("## 随笔记录\n- [ ] **09:00** buy milk\n- [ ] **09:00** call back\n"
                       "- **09:00** just a thought\n"))
        << text;
}

TEST_F(QuickCaptureTest, ANoteEndingInBlankLinesGetsTheLineRightAfterItsText) {
    // The last of the trailing lines holds spaces, so trimming newlines alone would not reach "#
    // Day".
    write_text(daily(), "# Day\n\n\n   \n");
    open();
    capture("x");
    EXPECT_EQ(read_text(daily()), "# Day\n- **09:00** x\n");
}

TEST_F(QuickCaptureTest, BlankInputOnlyClosesAndEnterSubmits) {
    open();
    capture("   ");
    EXPECT_FALSE(w().quick_capture->quick_capture_open);
    EXPECT_FALSE(fs::exists(daily()));
    tw->type_keys("ctrl-shift-i");
    tw->draw();
    auto card = tw->find("quick-capture-card");
    ASSERT_TRUE(card);
    EXPECT_NE(card->text.find("→ Daily/2025-03-14.md"), std::string::npos);
    // Nothing is clicked first, so the dialog must have focused its input on opening.
    tw->type_text("typed here");
    tw->draw();

    ASSERT_TRUE(tw->save_png((fs::temp_directory_path() / "ombrix_quick_capture.png").string()));
    // Enter in the single-line input submits.
    update([](AppWindow& win, auto& cx) {
        win.update_editor(win.quick_capture->quick_capture_input, cx.app(),
                          [](MarkdownEditor& e, EditorContext& ecx) { e.enter(ecx); });
    });
    EXPECT_FALSE(w().quick_capture->quick_capture_open);
    EXPECT_TRUE(read_text(daily()).ends_with("- **09:00** typed here\n"));
}

TEST_F(QuickCaptureTest, TheOpenDailyNoteKeepsItsUnsavedEdits) {
    write_text(daily(), "# Day\n");
    open();
    update([&](AppWindow& win, auto& cx) { open_note(win, daily(), cx); });
    update([](AppWindow& win, auto& cx) {
        win.doc->is_editing = true;
        win.update_editor(win.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
            // An equal start and end make this an insertion at the end of the text. It changes the
            // editor only, and the file still reads "# Day" when the capture starts.
            e.apply_text_edit(e.content().size(), e.content().size(), "unsaved\n", ecx);
        });
    });
    capture("captured");
    // The captured line goes after the unsaved one, and both reach the disk. File and document
    // text then match, which is why the note no longer counts as dirty.
    EXPECT_EQ(read_text(daily()), "# Day\nunsaved\n- **09:00** captured\n");
    EXPECT_EQ(w().doc->raw_text, "# Day\nunsaved\n- **09:00** captured\n");
    EXPECT_FALSE(w().doc->note_dirty);
}

TEST_F(QuickCaptureTest, FailuresWriteNothingAndKeepTheDialogWithItsText) {
    // Today's note is a folder: nothing can be written there.
    fs::create_directories(daily());
    open();
    capture("kept text");
    EXPECT_TRUE(w().quick_capture->quick_capture_open);
    EXPECT_EQ(status(), "⚠️ 写入今日日记失败");
    std::string input;
    update([&](AppWindow& win, auto& cx) {
        input = win.editor_text(win.quick_capture->quick_capture_input, cx.app());
    });
    // The failed submit must not clear the input, or the user would lose the text.
    EXPECT_EQ(input, "kept text");
}

TEST_F(QuickCaptureTest, AnEncryptedDailyNoteIsNotWritten) {
    auto payload = vault::crypto::encrypt_payload("# secret\n", "pw");
    ASSERT_TRUE(payload);
    write_text(daily(), *payload);
    open();
    capture("leak?");
    // The file must equal the payload byte for byte, since an appended line would put plain text
    // into an encrypted note.
    EXPECT_EQ(read_text(daily()), *payload);
    EXPECT_TRUE(w().quick_capture->quick_capture_open);
    EXPECT_EQ(status(), "⚠️ 今日日记已加密，速记未写入");
}

}  // namespace
}  // namespace quick_capture_test
