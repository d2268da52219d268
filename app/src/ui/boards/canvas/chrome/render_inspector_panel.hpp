#pragma once

// The property inspector at the right of the canvas board: the primary
// card's name, position, size, colour, lock, drawing order and connections;
// the selected connector's card (render_edge_inspector); or, with nothing
// selected, an overview and every connection of the board. Connection lists
// build only the rows in view.

#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

ui::Div render_inspector_panel(CanvasBoard& board, WindowCx& cx);

}  // namespace ombrix::app
