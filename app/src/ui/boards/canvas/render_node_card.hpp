#pragma once

// One card of the canvas board as an element: its box by kind, shape and
// state, header, body, connection handles and resize handle, with the
// handlers that hand presses to the board model.

#include <filesystem>
#include <optional>
#include <string>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

// `image` is the vault file an image card shows, when it names one; the
// card's own labels are Chinese when `zh`, else English.
ui::Div render_node_card(const canvas::CanvasNode& card, CanvasBoard& board,
                         const std::optional<std::string>& connect_target,
                         const std::optional<std::filesystem::path>& image, bool zh, WindowCx& cx);

// Converts the kit's modifiers to the board's.
canvas::Modifiers board_modifiers(const ui::Modifiers& m);

}  // namespace ombrix::app
