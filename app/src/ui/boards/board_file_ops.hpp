#pragma once

// The file each board holds: writing the board's changes to it (encrypted
// again while the file is encrypted), following it through renames and
// moves, letting go of it when it is deleted or the vault changes, and the
// notice a board shows while it may not write its file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/local_text.hpp"
#include "ombrix/core/error.hpp"
#include "ui/document/view_kind.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

class BoardDocument;

// Writes `text` to the board's file: while the file is encrypted, a new
// payload made with the file's own held password (refused with
// ErrorKind::Locked when none is held, so no plain copy is ever written
// over it);
// otherwise the text itself. Refused (ErrorKind::Invalid) while the board
// holds no file, lost it, or could not read it.
core::VoidResult write_board_file(AppWindow& w, BoardDocument& board, std::string_view text);

// One change of a board written at once, as every board does after an
// edit: the status says "已自动保存", or why the write failed, which the
// board then keeps in `save_error`. Nothing happens while the board holds
// no file or is read-only. False when a write failed.
bool write_board_change(AppWindow& w, BoardDocument& board, std::string_view text);

// The boards holding `from`, or a file under the folder `from`, hold the
// same file at `to` (a rename or move made by this program); the files'
// held passwords go with them.
void rebind_board_paths(AppWindow& w, const std::filesystem::path& from,
                        const std::filesystem::path& to);

// The boards holding `path` show its content anew after this program
// rewrote the file (the links of a renamed or moved file followed). A
// board that may not write its file keeps what it shows.
void reload_board_file(AppWindow& w, const std::filesystem::path& path);

// Whether a board of the window shows the file at `path`.
bool board_shows_file(AppWindow& w, const std::filesystem::path& path);

// Each board holding `removed`, or a file under the folder `removed`, whose
// file no longer exists lets go of it: the board turns empty and read-only,
// writes nothing and says that its file was removed.
void release_removed_board_files(AppWindow& w, const std::filesystem::path& removed);

// Every board lets go of its file (the window leaves the vault it belongs
// to).
void release_all_board_files(AppWindow& w);

// Why the board does not write its file, or why its last write failed; none
// while all is well. `kind` names the board in the text.
std::optional<LocalText> board_notice(const BoardDocument& board, ViewKind kind);

// The status said when a board opens read-only because its file cannot be
// read (`reason` as the reader gives it).
LocalText board_read_only_text(ViewKind kind, std::string_view reason);

}  // namespace ombrix::app
