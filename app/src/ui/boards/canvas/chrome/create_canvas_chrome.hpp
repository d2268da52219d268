#pragma once

// Makes the canvas chrome's inputs (the asset search and the connector
// label) and wires them to the board: the board reads the label input, and
// Enter in it applies the label.

#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

void create_canvas_chrome(CanvasBoard& board, WindowCx& cx);

}  // namespace ombrix::app
