// The file each board holds: writes (encrypted again while the file is
// encrypted), renames and moves, removal, vault switches, and the notice a
// board shows while it does not write its file.

#include "ui/file_tree/link_rewrite_job.hpp"
#include "ui/boards/board_file_ops.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/board_document.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/document/document_state.hpp"
#include "ui/vault_session/vault_paths.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// The three slots' boards, those that are there.
template <typename F>
void for_each_board(AppWindow& w, F f) {
    // Visits canvas, drawing and base in this order with no early exit, so a callback that wants
    // to stop has to skip the remaining boards itself.
    for (BoardSlot* slot :
         {&w.boards->canvas_board, &w.boards->drawing_board, &w.boards->base_board}) {
        if (slot->document) f(*slot->document);
    }
}

// `path` moved along with `from` → `to`, when it is `from` or lies under it.
std::optional<fs::path> rebased(const fs::path& path, const fs::path& from, const fs::path& to) {
    // A board that holds no file matches no rename or removal.
    if (path.empty()) return std::nullopt;
    auto rest = core::strip_path_prefix(path, from);
    if (!rest) return std::nullopt;
    // With /v/a moved to /v/b, /v/a/x.canvas leaves the rest x.canvas and becomes /v/b/x.canvas.
    // When the path is `from` itself the rest is empty, and appending it would leave a trailing
    // separator, so `to` is returned as it is.
    return rest->empty() ? to : to / *rest;
}

// How the texts name each board.
struct BoardNames {
    const char* chinese;
    const char* english;
};

// The default covers Canvas and also any kind that is not a board, so a name is always returned.
BoardNames names_of(ViewKind kind) {
    switch (kind) {
        case ViewKind::Drawing:
            return {"草图", "drawing"};
        case ViewKind::Base:
            return {"多维表", "base"};
        default:
            return {"白板", "canvas"};
    }
}

// The message of a write refused because the file is encrypted and the
// board holds no password for it.
constexpr std::string_view kLockedWrite = "the file is encrypted and its password is not held";

}  // namespace

core::VoidResult write_board_file(AppWindow& w, BoardDocument& board, std::string_view text) {
    if (board.loaded_path.empty() || board.file_removed || board.unreadable_reason()) {
        return core::fail(core::ErrorKind::Invalid, "the board holds no file it may write");
    }
    // Links being rewritten in the background are written before this save.
    wait_for_link_rewrite(w);
    // Asked anew on each write, so a file encrypted or decrypted since it was loaded is written in
    // its present form.
    if (w.vault.is_file_encrypted(board.loaded_path)) {
        // The file's own password, never one of another file or view.
        auto password = held_file_password(w, board.loaded_path);
        if (!password) return core::fail(core::ErrorKind::Locked, std::string(kLockedWrite));
        return w.vault.save_encrypted_note(board.loaded_path, text, *password);
    }
    return w.vault.write_raw(board.loaded_path, text);
}

bool write_board_change(AppWindow& w, BoardDocument& board, std::string_view text) {
    // Nothing to write counts as success here, while write_board_file reports the same three
    // states as an Invalid error.
    if (board.loaded_path.empty() || board.file_removed || board.unreadable_reason()) return true;
    auto written = write_board_file(w, board, text);
    if (!written) {
        spdlog::warn("Could not save the board {}: {}", board.loaded_path.string(),
                     written.error().full_message());
        // Stored before board_notice is called, which builds its text from this field; without it
        // the notice could be none and the dereference below would be undefined.
        board.save_error = written.error().full_message();
        set_status(w, *board_notice(board, w.doc->view_kind));
        return false;
    }
    board.save_error.reset();
    set_status(w, LocalText{"已自动保存", "Auto-saved"});
    return true;
}

void rebind_board_paths(AppWindow& w, const fs::path& from, const fs::path& to) {
    // Held passwords are looked up by the file's path, so they have to move along with loaded_path
    // or the next write of an encrypted board is refused as locked.
    rebind_file_passwords(w, from, to);
    for_each_board(w, [&](BoardDocument& board) {
        if (auto moved = rebased(board.loaded_path, from, to))
            board.loaded_path = std::move(*moved);
    });
    // A board's title is its file name, extension included.
    if (w.boards->slot_for(w.doc->view_kind) && rebased(w.doc->path, to, to)) {
        // The condition tests the document's path against `to`, not `from`, so the title only
        // changes when w.doc->path was moved before this call.
        w.doc->title = core::to_valid_utf8(w.doc->path.filename().string());
    }
}

void reload_board_file(AppWindow& w, const fs::path& path) {
    for_each_board(w, [&](BoardDocument& board) {
        if (board.loaded_path.empty() || board.file_removed || board.unreadable_reason() ||
            !same_path(board.loaded_path, path)) {
            return;
        }
        const auto password = held_file_password(w, path);
        // Stays empty when no password is held. Otherwise it is a view of `password`, which has to
        // outlive the read below.
        std::optional<std::string_view> key;
        if (password) key = *password;
        auto text = w.vault.read_text_with_password(path, key);
        // A failed read leaves the board showing its earlier content.
        if (!text) return;
        if (auto loaded = board.load_json(*text, path); !loaded) {
            spdlog::warn("Could not show the rewritten board {}: {}", path.string(),
                         loaded.error().full_message());
        }
    });
}

bool board_shows_file(AppWindow& w, const fs::path& path) {
    bool shows = false;
    for_each_board(w, [&](BoardDocument& board) {
        // Read-only boards count too, since only the path is compared.
        shows = shows || (!board.loaded_path.empty() && same_path(board.loaded_path, path));
    });
    return shows;
}

void release_removed_board_files(AppWindow& w, const fs::path& removed) {
    for_each_board(w, [&](BoardDocument& board) {
        // Passing `removed` twice makes rebased a plain test for the path being `removed` or lying
        // under it.
        if (!rebased(board.loaded_path, removed, removed)) return;
        std::error_code ec;
        // The link itself is examined, not its target, so a dangling link still counts as present.
        // A check that fails for another reason does not yield not_found either, and the board
        // keeps its file.
        if (fs::symlink_status(board.loaded_path, ec).type() != fs::file_type::not_found) return;
        // Loading comes first because a load sets loaded_path and the content itself; the fields
        // below then describe the removal.
        board.load_unreadable("", {});
        board.loaded_path.clear();
        board.save_error.reset();
        board.file_removed = true;
    });
}

void release_all_board_files(AppWindow& w) {
    for_each_board(w, [&](BoardDocument& board) {
        (void)board.load_json("", {});
        board.loaded_path.clear();
        board.save_error.reset();
        // Leaving a vault is not a deletion, so a removal notice from the old vault must not carry
        // over.
        board.file_removed = false;
    });
}

std::optional<LocalText> board_notice(const BoardDocument& board, ViewKind kind) {
    const BoardNames names = names_of(kind);
    // Removal is tested first because such a board was also made unreadable and would otherwise
    // show the read-only text. A failed save comes last, as it only matters while the board may
    // write.
    if (board.file_removed) {
        return LocalText{
            fmt::format("此{}的文件已被删除或移走，更改不会再写入任何文件", names.chinese),
            fmt::format("This {}'s file was deleted or moved away; changes are no longer saved",
                        names.english)};
    }
    if (auto reason = board.unreadable_reason()) return board_read_only_text(kind, *reason);
    if (board.save_error == kLockedWrite) {
        return LocalText{"保存失败: 文件已加密，请先解锁",
                         "Save failed: the file is encrypted; unlock it first"};
    }
    if (board.save_error) {
        return LocalText{fmt::format("保存失败: {}", *board.save_error),
                         fmt::format("Save failed: {}", *board.save_error)};
    }
    return std::nullopt;
}

LocalText board_read_only_text(ViewKind kind, std::string_view reason) {
    const BoardNames names = names_of(kind);
    // The reason goes untranslated into both languages; a drawing with reason "bad" ends in
    // "(bad)" either way.
    return LocalText{
        fmt::format("无法读取此{}文件，已以只读方式打开；更改不会写回文件（{}）", names.chinese,
                    reason),
        fmt::format("This {} file cannot be read; it is open read-only and changes are not "
                    "written back ({})",
                    names.english, reason)};
}

}  // namespace ombrix::app
