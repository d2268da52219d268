#pragma once

// One card of the canvas board as an element: its box by kind, shape and
// state, header, body, connection handles and resize handle, with the
// handlers that hand presses to the board model.

#include <memory>
#include <optional>
#include <string>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::ui {
class RenderImage;
}

namespace ombrix::app {

// `image` is the decoded picture an image card shows, once it is decoded;
// until then (and when it cannot be) the card shows its file's name. The
// card's own labels are Chinese when `zh`, else English.
ui::Div render_node_card(const canvas::CanvasNode& card, CanvasBoard& board,
                         const std::optional<std::string>& connect_target,
                         const std::shared_ptr<const ui::RenderImage>& image, bool zh,
                         WindowCx& cx);

// Converts the kit's modifiers to the board's.
canvas::Modifiers board_modifiers(const ui::Modifiers& m);

}  // namespace ombrix::app
