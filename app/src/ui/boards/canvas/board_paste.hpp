#pragma once

#include <optional>

#include "i18n/local_text.hpp"

// Paste onto the canvas board: what the window does when the board asks for
// the clipboard (Ctrl+V on the board).

namespace ombrix::app {

struct AppWindow;
class CanvasBoard;

// Reads the clipboard. A board that takes no changes (no canvas open, or
// one that could not be read and is shown read-only) gets nothing: no file
// is written, no card added, and the status says why. Otherwise the
// clipboard's first image is written into the vault's attachment folder
// under a name no file has yet, listed in the vault's tree at once (the
// pickers refill) and pasted as an image card; an image that cannot be
// written is skipped for the next one, and when none could be written
// nothing is pasted and the status says why. Without an image, the
// clipboard's text is pasted (a link, an address, canvas cards or plain
// text, as the board classifies it). An empty clipboard changes nothing.
// Returns the status to show once the paste is written: "已粘贴图片节点
// {path}" for an image, none otherwise.
std::optional<LocalText> paste_clipboard_onto_board(AppWindow& w, CanvasBoard& board);

}  // namespace ombrix::app
