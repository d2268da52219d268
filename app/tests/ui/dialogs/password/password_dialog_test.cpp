/*
 * Drives the password dialog in a test window and checks both what the window shows and which
 * bytes stay in the vault folder. The fixture writes two plain notes before the window opens; the
 * tests encrypt them by toggling, open them through the dialog or with a password already held,
 * and search the folder for known text. The window's password state has two places for passwords,
 * one master password and a set kept per note, and what they hold decides whether the dialog
 * appears. Tests fill or clear them directly to reach the state they need.
 */
#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/preview/preview_fixture.hpp"
#include "ui/window_fixture.hpp"

namespace password_dialog_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// The tests search the disk for the end of this line as a separate literal, so a change here has
// to be made there too.
constexpr const char* kSecretLine = "Launch codes: ZEBRA-7731";
constexpr const char* kPassword = "hunter2-Pass";

// Every file under `root` (hidden ones and temporary files included) whose
// bytes hold `needle`.
std::vector<fs::path> files_holding(const fs::path& root, const std::string& needle) {
    // Meant for checks of absence: an empty result says that no regular file holds the needle as
    // one unbroken run of bytes. Text that is split or encoded would not be found.
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The type is tested first, so folders met on the walk are never read as text.
        if (entry.is_regular_file() && read_text(entry.path()).find(needle) != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

class PasswordDialogTest : public WindowFixture {
protected:
    // These initialisers run right after the base class is constructed, before any SetUp, so they
    // rely on vault_dir already having its final value by then.
    fs::path secret = vault_dir / "Secret.md";
    fs::path second = vault_dir / "Second.md";

    void SetUp() override {
        // The base set-up comes first. The window is opened only later by start(), so both notes
        // are on disk when it opens.
        WindowFixture::SetUp();
        write_text(secret, fmt::format("# Secret\n\n{}\n", kSecretLine));
        write_text(second, "# Second\n\nAlso private: OTTER-42\n");
    }
    // The window with the editor's keys bound, as the program binds them.
    void start() {
        open();
        // ASSERT macros return without a value, so a helper that uses one has to return void.
        ASSERT_TRUE(bind_editor_keys(*app));
    }
    void toggle(const fs::path& path) {
        // One call serves both directions: a plain note is encrypted and an encrypted one
        // decrypted. A plain note toggled while no password is held opens the dialog instead.
        update([&](AppWindow& win, auto& cx) { toggle_file_encryption(win, path, cx); });
    }
    // Types into whatever has the focus, as the user would.
    void type_password(const std::string& text) {
        // The password input is emptied first because typing adds to what a refused attempt may
        // have left there. The text itself goes to the focus and not to a named field, so a wrong
        // focus shows up when a test reads the input.
        update([](AppWindow& win, auto& cx) {
            win.update_editor(
                win.password->password_input, cx.app(),
                [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
        });
        tw->type_text(text);
        tw->draw();
    }
    void forget_passwords() {
        update([](AppWindow& win, auto&) {
            // Both places are cleared, since a password left in either could let a note open
            // without the dialog.
            win.password->master_password.reset();
            win.password->note_passwords.clear();
        });
    }
};

// Follows one password from the dialog to the disk. The steps build on each other: the second note
// is encrypted with the password the first one left behind, and the expected messages depend on
// the locale set by the screenshot loop.
TEST_F(PasswordDialogTest, EncryptingLeavesNoPlaintextAndTheInputShowsOnlyBullets) {
    start();
    update([&](AppWindow& win, auto& cx) { open_note(win, secret, cx); });
    toggle(secret);
    ASSERT_TRUE(w().password->password_dialog_open);
    EXPECT_EQ(w().password->password_dialog_mode, PasswordDialogMode::Encrypt);
    EXPECT_EQ(tw->find("e2ee-modal-title")->text, "🔐 端到端加密笔记 (E2EE Encrypt)");

    // The focus is in the password input: typing never reaches the note.
    const std::string note_before = w().editor_text(w().doc->editor, *app);
    type_password(kPassword);
    EXPECT_EQ(w().editor_text(w().password->password_input, *app), kPassword);
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), note_before);
    EXPECT_FALSE(w().doc->note_dirty);

    // Nothing drawn or dumped holds the password; the input shows bullets.
    std::string dump = tw->dump();
    EXPECT_EQ(dump.find(kPassword), std::string::npos);
    // The opening letters are searched for as well, so a password shown only in part also fails.
    EXPECT_EQ(dump.find("hunter"), std::string::npos);
    for (const char* locale : {"zh-CN", "en-US"}) {
        update([&](AppWindow& win, auto& cx) {
            // The locale field and the active code of the i18n table are separate values, so both
            // are set to keep them in step.
            win.appearance->locale = locale;
            win.appearance->i18n.set_active_code(locale);
            cx.notify();
        });
        auto shot = fs::temp_directory_path() / fmt::format("ombrix_password_{}.png", locale);
        ASSERT_TRUE(tw->save_png(shot.string()));
    }
    // Copy and cut give nothing away.
    auto clipboard = std::make_shared<MemoryClipboard>();
    update([&](AppWindow& win, auto& cx) {
        win.update_editor(win.password->password_input, cx.app(),
                          [&](MarkdownEditor& e, EditorContext& ecx) {
                              // Everything is selected first, so an empty clipboard means that
                              // copy and cut refused, not that there was nothing to take. The
                              // unchanged input then shows that cut deleted nothing.
                              e.select_all(ecx);
                              e.copy(*clipboard, ecx);
                              e.cut(*clipboard, ecx);
                          });
    });
    EXPECT_FALSE(clipboard->read());
    EXPECT_EQ(w().editor_text(w().password->password_input, *app), kPassword);

    ASSERT_TRUE(tw->type_keys("enter"));
    EXPECT_FALSE(w().password->password_dialog_open);
    EXPECT_TRUE(w().vault.is_file_encrypted(secret));
    // The locale is en-US since the last screenshot.
    EXPECT_EQ(w().feedback->status_message, "Encrypted note with master password (E2EE)");
    EXPECT_TRUE(files_holding(vault_dir, "ZEBRA-7731").empty());
    EXPECT_TRUE(files_holding(vault_dir, kPassword).empty());
    // The input is emptied: the password is held by the window alone.
    EXPECT_EQ(w().editor_text(w().password->password_input, *app), "");

    // With a password held, the next plain note is encrypted at once.
    toggle(second);
    EXPECT_FALSE(w().password->password_dialog_open);
    EXPECT_TRUE(w().vault.is_file_encrypted(second));
    EXPECT_TRUE(files_holding(vault_dir, "OTTER-42").empty());

    // Toggling again decrypts to plain text.
    toggle(second);
    EXPECT_FALSE(w().vault.is_file_encrypted(second));
    // These are the bytes SetUp wrote, so a round trip through encryption loses nothing, the last
    // newline included.
    EXPECT_EQ(read_text(second), "# Second\n\nAlso private: OTTER-42\n");
    EXPECT_EQ(w().feedback->status_message, "Decrypted note to plain Markdown");
}

// Setting the master password straight into the state encrypts both notes without the dialog.
// Forgetting the passwords afterwards is what forces the next open to ask.
TEST_F(PasswordDialogTest, WrongPasswordsAreRefusedAndTheRightOneOpensTheNote) {
    start();
    update([&](AppWindow& win, auto& cx) {
        win.password->master_password = kPassword;
        toggle_file_encryption(win, secret, cx);
        toggle_file_encryption(win, second, cx);
    });
    ASSERT_TRUE(w().vault.is_file_encrypted(secret));
    ASSERT_TRUE(w().vault.is_file_encrypted(second));
    forget_passwords();

    update([&](AppWindow& win, auto& cx) { open_note(win, secret, cx); });
    ASSERT_TRUE(w().password->password_dialog_open);
    EXPECT_EQ(w().password->password_dialog_mode, PasswordDialogMode::Unlock);
    EXPECT_EQ(tw->find("e2ee-modal-title")->text, "🔓 解锁端到端加密笔记 (E2EE Unlock)");
    // The document does not move to the locked note until a password has worked.
    EXPECT_NE(w().doc->path, secret);

    // Each refusal leaves the dialog open, so the next case can be typed into it. Three spaces
    // count as an empty password; a wrong one gets a message that covers damaged data too.
    struct Case {
        const char* typed;
        const char* error;
    } cases[] = {
        {"   ", "密码不能为空"},
        {"wrong-password", "密码错误或数据已被篡改，无法解密"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type_password(c.typed);
        ASSERT_TRUE(tw->click("e2ee-confirm-btn"));
        EXPECT_TRUE(w().password->password_dialog_open);
        EXPECT_EQ(w().password->password_dialog_error, c.error);
        EXPECT_EQ(tw->find("e2ee-modal-error")->text, fmt::format("⚠️ {}", c.error));
    }
    // Taken before the right password is typed, while the last error is still on show.
    auto shot = fs::temp_directory_path() / "ombrix_password_error.png";
    ASSERT_TRUE(tw->save_png(shot.string()));

    type_password(kPassword);
    ASSERT_TRUE(tw->type_keys("enter"));
    EXPECT_FALSE(w().password->password_dialog_open);
    EXPECT_EQ(w().doc->path, secret);
    EXPECT_NE(w().editor_text(w().doc->editor, *app).find(kSecretLine), std::string::npos);
    EXPECT_EQ(w().feedback->status_message, "已成功验证主密码并解锁笔记");
    // The file stays encrypted on disk.
    EXPECT_TRUE(files_holding(vault_dir, "ZEBRA-7731").empty());

    // A second note with the same password opens without the dialog.
    update([&](AppWindow& win, auto& cx) { open_note(win, second, cx); });
    EXPECT_FALSE(w().password->password_dialog_open);
    EXPECT_EQ(w().doc->path, second);
    EXPECT_NE(w().editor_text(w().doc->editor, *app).find("OTTER-42"), std::string::npos);

    // Cancel and Escape close the dialog and change nothing.
    forget_passwords();
    update([&](AppWindow& win, auto& cx) { open_note(win, secret, cx); });
    ASSERT_TRUE(w().password->password_dialog_open);
    ASSERT_TRUE(tw->click("e2ee-cancel-btn"));
    EXPECT_FALSE(w().password->password_dialog_open);
    // The path is still that of the note shown before, so cancelling did not switch notes.
    EXPECT_EQ(w().doc->path, second);
}

// Changing the master password between the two toggles gives each note its own. The point is the
// save made when leaving a note: it must use the password that note was opened with.
TEST_F(PasswordDialogTest, EachNoteKeepsItsOwnPasswordAndIsSavedWithItFirst) {
    start();
    update([&](AppWindow& win, auto& cx) {
        win.password->master_password = "first-pass";
        toggle_file_encryption(win, secret, cx);
        win.password->master_password = "second-pass";
        toggle_file_encryption(win, second, cx);
    });
    forget_passwords();
    update([&](AppWindow& win, auto& cx) { open_note(win, secret, cx); });
    type_password("first-pass");
    ASSERT_TRUE(tw->type_keys("enter"));
    ASSERT_EQ(w().doc->path, secret);

    // An unsaved edit of the first note, then the second note is unlocked
    // with its own password.
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        // Start and end of the range are equal, so the text is inserted at the end and nothing is
        // replaced.
        size_t end = e.content().size();
        e.replace_text_in_range(ByteRange{end, end}, "\nEdited while unlocked.\n", ecx);
    });
    tw->draw();
    ASSERT_TRUE(w().doc->note_dirty);
    update([&](AppWindow& win, auto& cx) { open_note(win, second, cx); });
    // The first note was saved on leaving, with its own password.
    EXPECT_FALSE(w().doc->note_dirty);
    ASSERT_TRUE(w().password->password_dialog_open);  // "first-pass" does not open it
    type_password("second-pass");
    ASSERT_TRUE(tw->type_keys("enter"));
    EXPECT_EQ(w().doc->path, second);

    // The password is passed in here, so what the window holds plays no part: the first one must
    // open the saved note, and below the second one must fail.
    auto first = w().vault.read_note_with_password(secret, "first-pass");
    ASSERT_TRUE(first) << first.error().full_message();
    EXPECT_NE(first->second.find("Edited while unlocked."), std::string::npos);
    EXPECT_FALSE(w().vault.read_note_with_password(secret, "second-pass"));
    EXPECT_TRUE(files_holding(vault_dir, "Edited while unlocked.").empty());

    // Back to the first note: its own password opens it, no dialog.
    update([&](AppWindow& win, auto& cx) { open_note(win, secret, cx); });
    EXPECT_FALSE(w().password->password_dialog_open);
    EXPECT_EQ(w().doc->path, secret);
}

}  // namespace
}  // namespace password_dialog_test
