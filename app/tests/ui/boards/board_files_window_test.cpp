// The file each board holds, for the canvas, drawing and base alike: an
// encrypted file asks for its password and is written encrypted again, a
// file that cannot be read opens read-only with a notice in the window's
// language, a renamed or moved file is followed, a deleted one is never
// brought back, and a vault switch lets go of every board's file. Bytes are
// compared on disk throughout.

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <thread>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/vault/crypto.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/window_fixture.hpp"
#include "ui/file_tree/rename_through_dialog.hpp"

namespace ombrix::app::testing::board_files_window_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPassword = "board-Pass-9";

// One kind of board: its file, its plain text (with a word that must never
// reach the disk in the clear) and one edit a user makes on it, which the
// board writes at once.
struct BoardCase {
    const char* name;
    const char* file;
    vault::NodeType node;
    ViewKind view;
    std::string text;
    const char* secret;
    const char* notice_id;
    const char* english_name;
    std::function<void(AppWindow&, WindowCx&)> edit;
};

std::vector<BoardCase> board_cases() {
    return {
        {"canvas", "Board.canvas", vault::NodeType::Canvas, ViewKind::Canvas,
         R"({"nodes": [{"id": "a", "type": "text", "x": 0, "y": 0, "width": 200, "height": 100,
              "text": "Quokka plans"}], "edges": []})",
         "Quokka", "canvas-board-notice", "canvas",
         [](AppWindow& w, WindowCx& cx) {
             canvas_board(w)->model.add_file_card_at("Beta.md", "Beta");
             drain_canvas_board(w, nullptr, cx);
         }},
        {"drawing", "Sketch.draw", vault::NodeType::Drawing, ViewKind::Drawing,
         R"({"shapes": [{"tool": "Text", "points": [[40, 60]], "color": 7, "stroke_width": 2,
              "text": "Wombat sketch"}]})",
         "Wombat", "drawing-board-notice", "drawing",
         [](AppWindow& w, WindowCx& cx) {
             drawing_board_view(w)->board.paste_text("pasted words");
             drain_drawing_board(w, nullptr, cx);
         }},
        {"base", "Table.base", vault::NodeType::Base, ViewKind::Base,
         R"({"title": "Numbat table"})", "Numbat", "base-read-only-notice", "base",
         [](AppWindow& w, WindowCx& cx) {
             base_board(w)->model.set_filter_query("todo");
             drain_base_board(w, cx);
         }},
    };
}

class BoardFilesTest : public WindowFixture {
protected:
    BoardDocument& board(ViewKind kind) {
        BoardSlot* slot = w().boards->slot_for(kind);
        EXPECT_TRUE(slot && slot->document);
        return *slot->document;
    }

    void open_path(const fs::path& path, vault::NodeType kind) {
        update([&](AppWindow& win, auto& cx) { open_file_by_path_internal(win, path, kind, cx); });
        tw->run_until_parked();
        tw->draw();
    }

    void edit(const BoardCase& c) {
        update([&](AppWindow& win, auto& cx) { c.edit(win, cx); });
    }

    void forget_passwords() {
        update([](AppWindow& win, auto&) {
            win.password->master_password.reset();
            win.password->note_passwords.clear();
        });
    }

    // Types the password into the dialog and confirms, as the user does.
    void unlock_with(const std::string& password) {
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(
                win.password->password_input, cx.app(),
                [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(password, ecx); });
            submit_note_password(win, cx);
        });
        tw->run_until_parked();
        tw->draw();
    }

    // Every file of the vault (hidden and temporary ones too) holding `needle`.
    std::vector<fs::path> files_holding(const std::string& needle) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(vault_dir)) {
            if (entry.is_regular_file() &&
                read_text(entry.path()).find(needle) != std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }

    // The file holds an encrypted payload of exactly the board's text.
    void expect_encrypted_board(const fs::path& path, ViewKind kind) {
        const std::string bytes = read_text(path);
        EXPECT_TRUE(vault::crypto::is_encrypted_payload(bytes));
        auto plain = w().vault.read_text_with_password(path, kPassword);
        ASSERT_TRUE(plain) << plain.error().full_message();
        EXPECT_EQ(*plain, board(kind).to_json_pretty());
    }
};

TEST_F(BoardFilesTest, AnEncryptedBoardAsksForItsPasswordAndIsWrittenEncryptedAgain) {
    const auto cases = board_cases();
    for (const BoardCase& c : cases) write_text(vault_dir / c.file, c.text);
    open();
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = w().vault.root() / c.file;
        ASSERT_TRUE(w().vault.encrypt_note_file(path, kPassword));
        forget_passwords();
        const std::string locked = read_text(path);
        const fs::path before = w().doc->path;

        // Without a password: the unlock dialog, as for a note; nothing
        // shown and nothing written.
        open_path(path, c.node);
        EXPECT_TRUE(w().password->password_dialog_open);
        EXPECT_EQ(w().password->password_dialog_target, path);
        EXPECT_EQ(w().doc->path, before);
        EXPECT_NE(board(c.view).loaded_path, path);
        EXPECT_EQ(read_text(path), locked);

        // A wrong password keeps the dialog and the file.
        unlock_with("not-it");
        EXPECT_TRUE(w().password->password_dialog_open);
        EXPECT_EQ(read_text(path), locked);

        // The right one opens the board; opening writes nothing.
        unlock_with(kPassword);
        EXPECT_FALSE(w().password->password_dialog_open);
        ASSERT_EQ(w().doc->path, path);
        EXPECT_EQ(w().doc->view_kind, c.view);
        EXPECT_FALSE(board(c.view).unreadable_reason());
        EXPECT_FALSE(tw->find(c.notice_id));
        EXPECT_NE(board(c.view).to_json_pretty().find(c.secret), std::string::npos);
        EXPECT_EQ(read_text(path), locked);

        // Each change, and Ctrl+S, writes a new payload of the board's text.
        edit(c);
        EXPECT_NE(read_text(path), locked);
        expect_encrypted_board(path, c.view);
        update([](AppWindow& win, auto& cx) { EXPECT_TRUE(save_current_note(win, cx)); });
        expect_encrypted_board(path, c.view);
        EXPECT_EQ(files_holding(c.secret), std::vector<fs::path>{});
    }
}

TEST_F(BoardFilesTest, EncryptingAnOpenBoardNeverLeavesAPlainCopy) {
    const auto cases = board_cases();
    for (const BoardCase& c : cases) write_text(vault_dir / c.file, c.text);
    open();
    update([](AppWindow& win, auto&) { win.password->master_password = kPassword; });
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = w().vault.root() / c.file;
        open_path(path, c.node);
        update([&](AppWindow& win, auto& cx) { toggle_file_encryption(win, path, cx); });
        ASSERT_TRUE(w().vault.is_file_encrypted(path));

        // Editing right away keeps the file encrypted.
        edit(c);
        expect_encrypted_board(path, c.view);
        const std::string expected = board(c.view).to_json_pretty();

        // Away and back: the board shows the file, not a starter board, and
        // opening it writes nothing.
        const std::string bytes = read_text(path);
        open_path(w().vault.root() / "Alpha.md", vault::NodeType::Markdown);
        open_path(path, c.node);
        EXPECT_FALSE(w().password->password_dialog_open);
        EXPECT_EQ(w().doc->view_kind, c.view);
        EXPECT_EQ(board(c.view).to_json_pretty(), expected);
        EXPECT_EQ(read_text(path), bytes);
        edit(c);
        expect_encrypted_board(path, c.view);
        EXPECT_EQ(files_holding(c.secret), std::vector<fs::path>{});
    }
}

TEST_F(BoardFilesTest, ABoardWhoseFileCannotBeReadOpensReadOnlyWithANoticeInBothLanguages) {
    // One byte that is not UTF-8 in an otherwise fine file.
    const std::string bytes = "{\"nodes\": [], \"edges\": [], \"title\": \"\xff\"}";
    const auto cases = board_cases();
    for (const BoardCase& c : cases) write_text(vault_dir / c.file, bytes);
    open();
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = w().vault.root() / c.file;
        update([](AppWindow& win, auto&) { win.appearance->locale = "zh-CN"; });
        open_path(path, c.node);
        EXPECT_EQ(w().doc->view_kind, c.view);
        EXPECT_TRUE(board(c.view).unreadable_reason());
        EXPECT_NE(w().feedback->status_message.find("只读"), std::string::npos)
            << w().feedback->status_message;
        auto notice = tw->find(c.notice_id);
        ASSERT_TRUE(notice);
        EXPECT_NE(notice->text.find("只读"), std::string::npos) << notice->text;

        edit(c);
        tw->type_keys("ctrl-s");
        update([](AppWindow& win, auto& cx) { EXPECT_FALSE(save_current_note(win, cx)); });
        EXPECT_EQ(read_text(path), bytes);

        update([](AppWindow& win, auto&) { win.appearance->locale = "en-US"; });
        notice = tw->find(c.notice_id);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text.rfind(fmt::format("This {} file cannot be read", c.english_name), 0),
                  0u)
            << notice->text;
        EXPECT_EQ(read_text(path), bytes);
    }
}

TEST_F(BoardFilesTest, ABoardFollowsItsFileThroughRenameAndMove) {
    const auto cases = board_cases();
    for (const BoardCase& c : cases) write_text(vault_dir / c.file, c.text);
    fs::create_directories(vault_dir / "Sub");
    open();
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = w().vault.root() / c.file;
        const std::string renamed_name = "Renamed " + std::string(c.file);
        const fs::path renamed = w().vault.root() / renamed_name;
        const fs::path moved = w().vault.root() / "Sub" / renamed_name;
        open_path(path, c.node);

        update(
            [&](AppWindow& win, auto& cx) { rename_through_dialog(win, path, renamed_name, cx); });
        tw->run_until_parked();
        ASSERT_TRUE(fs::exists(renamed));
        edit(c);
        EXPECT_FALSE(fs::exists(path)) << "the old name is never written again";
        EXPECT_EQ(read_text(renamed), board(c.view).to_json_pretty());
        EXPECT_EQ(w().doc->title, renamed_name);

        update([&](AppWindow& win, auto& cx) {
            win.move_dialog->move_target = renamed;
            confirm_move(win, win.vault.root() / "Sub", cx);
        });
        tw->run_until_parked();
        ASSERT_TRUE(fs::exists(moved));
        edit(c);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(fs::exists(renamed));
        EXPECT_EQ(read_text(moved), board(c.view).to_json_pretty());
        EXPECT_EQ(w().feedback->status_message, "已自动保存");
    }
}

TEST_F(BoardFilesTest, ADeletedCanvasIsNeverBroughtBack) {
    const auto cases = board_cases();
    write_text(vault_dir / cases[0].file, cases[0].text);
    open();
    const fs::path path = w().vault.root() / cases[0].file;
    const fs::path beta = w().vault.root() / "Beta.md";
    open_path(path, vault::NodeType::Canvas);
    update([&](AppWindow& win, auto& cx) { execute_delete_path(win, path, cx); });
    ASSERT_FALSE(fs::exists(path));
    EXPECT_EQ(w().doc->view_kind, ViewKind::Markdown);

    update([&](AppWindow& win, auto& cx) { add_note_to_canvas(win, beta, cx); });
    EXPECT_FALSE(fs::exists(path));
    ASSERT_FALSE(w().feedback->toasts.empty());
    EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Warning);
}

// Another program deletes the open board's file: the board lets go of it
// once the vault reports the removal, and neither an edit nor "Add to
// canvas" brings it back.
TEST_F(BoardFilesTest, ABoardWhoseFileIsDeletedOutsideWritesNoMore) {
    const auto cases = board_cases();
    for (const BoardCase& c : cases) write_text(vault_dir / c.file, c.text);
    open();
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = w().vault.root() / c.file;
        open_path(path, c.node);
        fs::remove(path);
        // The watcher thread reports the removal to the window's sync task;
        // a loaded machine may hold that thread back for seconds.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        bool released = false;
        while (!released && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            tw->advance_clock(650ms);
            released = board(c.view).file_removed;
        }
        ASSERT_TRUE(released) << "the removal was not reported within 30 s";
        ASSERT_TRUE(tw->find(c.notice_id));
        edit(c);
        update([&](AppWindow& win, auto& cx) {
            add_note_to_canvas(win, win.vault.root() / "Beta.md", cx);
            (void)save_current_note(win, cx);
        });
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(BoardFilesTest, AVaultSwitchLetsGoOfEveryBoardsFile) {
    const auto cases = board_cases();
    for (const BoardCase& c : cases) write_text(vault_dir / c.file, c.text);
    const fs::path other = dir / "other";
    write_text(other / "Gamma.md", "# Gamma\n");
    open();
    for (const BoardCase& c : cases) open_path(w().vault.root() / c.file, c.node);
    update([&](AppWindow& win, auto& cx) { switch_vault(win, other, cx); });
    ASSERT_EQ(w().vault.root(), fs::canonical(other));
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(board(c.view).loaded_path.empty());
        update([&](AppWindow& win, auto& cx) { c.edit(win, cx); });
    }
    update([&](AppWindow& win, auto& cx) {
        add_note_to_canvas(win, win.vault.root() / "Gamma.md", cx);
    });
    for (const BoardCase& c : cases) EXPECT_EQ(read_text(vault_dir / c.file), c.text) << c.name;
    EXPECT_EQ(w().feedback->status_message.find(vault_dir.string()), std::string::npos);
}

}  // namespace
}  // namespace ombrix::app::testing::board_files_window_test
