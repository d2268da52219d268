// Files the program may not write, and copies that leave a file's
// protection behind: a save over a file the user made read-only is refused
// with a message, a board that cannot read its file says why, and an export
// of an encrypted file says that the copy is not encrypted.

#include <sys/stat.h>

#include <functional>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/note_exports.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::read_only_files_test {
namespace {

constexpr const char* kCanvas = R"({"nodes": [], "edges": []})";

class ReadOnlyFilesTest : public WindowFixture {
protected:
    void TearDown() override {
        for (const auto& entry : fs::recursive_directory_iterator(vault_dir))
            ::chmod(entry.path().c_str(), 0644);
        WindowFixture::TearDown();
    }

    // Opens the window in English, whose texts the checks read.
    void open_in_english() {
        open();
        update([](AppWindow& win, auto& cx) { set_locale_code(win, "en-US", cx); });
    }

    void open_path(const fs::path& path) {
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, path, vault::NodeType::Other, cx);
        });
    }

    std::string last_toast() {
        return w().feedback->toasts.empty() ? std::string() : w().feedback->toasts.back().message;
    }

    bool toast_holds(std::string_view text) {
        for (const auto& toast : w().feedback->toasts)
            if (toast.message.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ReadOnlyFilesTest, ASaveOverAFileTheUserMadeReadOnlyIsRefusedWithAMessage) {
    write_text(vault_dir / "Locked.md", "# Locked\n");
    write_text(vault_dir / "Locked.canvas", kCanvas);
    open_in_english();
    const fs::path note = w().vault.root() / "Locked.md";
    const fs::path board = w().vault.root() / "Locked.canvas";
    for (mode_t mode : {mode_t{0444}, mode_t{0000}}) {
        SCOPED_TRACE(mode);
        ::chmod(note.c_str(), mode);
        ::chmod(board.c_str(), mode);

        // A note: the edit stays unsaved, the toast says why.
        open_path(note);
        ASSERT_EQ(w().doc->path, note);
        if (w().doc->view_kind == ViewKind::Markdown) {
            w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
                e.replace_text_in_range(ByteRange{0, 0}, "Edited. ", ecx);
            });
            update([](AppWindow& win, auto& cx) { EXPECT_FALSE(save_current_note(win, cx)); });
            EXPECT_TRUE(w().doc->note_dirty);
            EXPECT_NE(last_toast().find("read-only"), std::string::npos) << last_toast();
            update([](AppWindow& win, auto&) { win.doc->note_dirty = false; });
        }
        EXPECT_EQ(read_text(note), "# Locked\n");

        // A board: its notice says why the change was not written.
        open_path(board);
        ASSERT_EQ(w().doc->view_kind, ViewKind::Canvas);
        update([](AppWindow& win, auto& cx) {
            canvas_board(win)->model.add_file_card_at("Alpha.md", "Alpha");
            drain_canvas_board(win, nullptr, cx);
        });
        auto notice = tw->find("canvas-board-notice");
        ASSERT_TRUE(notice);
        if (::geteuid() == 0 || mode == 0444) {
            EXPECT_NE(notice->text.find("permission denied"), std::string::npos) << notice->text;
        }
        update([](AppWindow& win, auto& cx) { EXPECT_FALSE(save_current_note(win, cx)); });
        EXPECT_EQ(read_text(board), kCanvas);
        ::chmod(note.c_str(), 0644);
        ::chmod(board.c_str(), 0644);
    }
}

// The read-only notice of a board names the reason its file cannot be
// read, not only the file.
TEST_F(ReadOnlyFilesTest, TheReadOnlyNoticeGivesTheReason) {
    write_text(vault_dir / "Bad.canvas", "{\"nodes\": [], \"edges\": [], \"title\": \"\xff\"}");
    open();
    open_path(w().vault.root() / "Bad.canvas");
    auto notice = tw->find("canvas-board-notice");
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->text.find("UTF-8"), std::string::npos) << notice->text;
}

// A note that cannot be read opens read-only with the reason; nothing is
// written over it.
TEST_F(ReadOnlyFilesTest, ANoteThatCannotBeReadOpensReadOnlyWithTheReason) {
    const std::string bytes = "# Bad\n\nbyte \xff here\n";
    write_text(vault_dir / "Bad.md", bytes);
    open();
    const fs::path bad = w().vault.root() / "Bad.md";
    open_path(bad);
    EXPECT_EQ(w().doc->path, bad);
    EXPECT_EQ(w().doc->view_kind, ViewKind::Other);
    EXPECT_NE(w().feedback->status_message.find("UTF-8"), std::string::npos)
        << w().feedback->status_message;
    update([](AppWindow& win, auto& cx) { (void)save_current_note(win, cx); });
    EXPECT_EQ(read_text(bad), bytes);
}

// Exports are for reading elsewhere and never encrypted: exporting an
// encrypted note or board says so as the copy is written.
TEST_F(ReadOnlyFilesTest, AnExportOfAnEncryptedFileSaysTheCopyIsNotEncrypted) {
    write_text(vault_dir / "Secret.md", "# Secret\n\nWalrus.\n");
    open_in_english();
    const fs::path secret = w().vault.root() / "Secret.md";
    const fs::path alpha = w().vault.root() / "Alpha.md";
    struct Case {
        const char* name;
        fs::path file;
        bool warned;
    } cases[] = {{"plain note", alpha, false}, {"encrypted note", secret, true}};
    ASSERT_TRUE(w().vault.encrypt_note_file(secret, "pw"));
    update([](AppWindow& win, auto&) { win.password->master_password = "pw"; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_path(c.file);
        ASSERT_EQ(w().doc->path, c.file);
        update([](AppWindow& win, auto& cx) {
            win.feedback->toasts.clear();
            export_current_note_html(win, cx);
        });
        EXPECT_EQ(toast_holds("is not encrypted"), c.warned);
        update([](AppWindow& win, auto& cx) {
            win.feedback->toasts.clear();
            export_drawing_svg(win, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", cx);
        });
        EXPECT_EQ(toast_holds("is not encrypted"), c.warned);
    }
}

}  // namespace
}  // namespace ombrix::app::testing::read_only_files_test
