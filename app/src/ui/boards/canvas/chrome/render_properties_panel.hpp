#pragma once

// The properties panel at the right of the canvas board: the primary
// card's name, position, size, colour, lock, drawing order and connections;
// the selected connector's card (render_connector_panel); or, with nothing
// selected, an overview and every connection of the board. Connection lists
// build only the rows in view.

#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

// The board's properties panel, its own texts in Chinese when `zh`, else
// in English.
ui::Div render_properties_panel(CanvasBoard& board, bool zh, WindowCx& cx);

}  // namespace ombrix::app
