// An encrypted note that was open at quit comes back locked behind the
// unlock dialog: nothing of it is shown or edited, its file keeps its bytes,
// and the user can still switch notes and quit; the right password opens it.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/window_fixture.hpp"

namespace locked_note_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

constexpr const char* kPassword = "locked-Pass-3";

class LockedNoteTest : public WindowFixture {
protected:
    int quits = 0;
    fs::path secret;

    void SetUp() override {
        WindowFixture::SetUp();
        write_text(vault_dir / "Secret.md", "# Secret\n\nWalrus count: 12\n");
    }

    // The window opened again, as at the next start.
    void restart() {
        quits = 0;
        open();
        app->set_platform_hooks({.quit = [this] { ++quits; }});
    }

    // A keystroke into the note editor and its undo, wherever the focus is.
    void type_and_undo() {
        w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
            e.replace_text_in_range(ByteRange{0, 0}, "x", ecx);
        });
        tw->draw();
        w().update_editor(w().doc->editor, *app,
                          [](MarkdownEditor& e, EditorContext& ecx) { e.undo(ecx); });
        tw->draw();
    }
};

TEST_F(LockedNoteTest, AnEncryptedNoteOpenAtQuitComesBackLocked) {
    restart();
    secret = w().vault.root() / "Secret.md";
    ASSERT_TRUE(w().vault.encrypt_note_file(secret, kPassword));
    update([&](AppWindow& win, auto&) { win.password->master_password = kPassword; });
    update([&](AppWindow& win, auto& cx) {
        open_note(win, secret, cx);
        win.doc->is_editing = true;
        quit(win, cx);
    });
    ASSERT_EQ(quits, 1);
    const std::string bytes = read_text(secret);

    restart();
    EXPECT_EQ(w().doc->path, secret);
    EXPECT_TRUE(w().password->password_dialog_open);
    EXPECT_EQ(w().password->password_dialog_target, secret);
    EXPECT_TRUE(tw->find("note-locked"));
    EXPECT_FALSE(tw->find("edit-mode-view"));
    EXPECT_TRUE(w().password->password_input.entity.read(*app).masked);

    // Whatever reaches the editor is not the note's: nothing to save, and
    // quitting works at once.
    type_and_undo();
    EXPECT_FALSE(w().doc->note_dirty);
    update([](AppWindow& win, auto& cx) { quit(win, cx); });
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(read_text(secret), bytes);

    // Locked again at the next start; the unlock button brings the dialog
    // back and the password opens the note.
    restart();
    EXPECT_TRUE(tw->find("note-locked"));
    type_and_undo();
    update([](AppWindow& win, auto&) { win.password->password_dialog_open = false; });
    ASSERT_TRUE(tw->click("note-unlock-btn"));
    tw->draw();
    ASSERT_TRUE(w().password->password_dialog_open);
    update([&](AppWindow& win, auto& cx) {
        win.update_editor(
            win.password->password_input, cx.app(),
            [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(kPassword, ecx); });
        submit_note_password(win, cx);
    });
    EXPECT_FALSE(w().password->password_dialog_open);
    EXPECT_EQ(w().doc->raw_text, "# Secret\n\nWalrus count: 12\n");
    EXPECT_FALSE(tw->find("note-locked"));

    // Switching notes works, and nothing was ever written.
    update([&](AppWindow& win, auto& cx) { open_note(win, win.vault.root() / "Alpha.md", cx); });
    EXPECT_EQ(w().doc->title, "Alpha");
    EXPECT_EQ(read_text(secret), bytes);
}

}  // namespace
}  // namespace locked_note_test
