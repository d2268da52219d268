#pragma once

// The canvas board's frame: the surface with its painted layer, the cards
// and connector badges that meet it, the viewport strip and the card editor
// overlay. Input on it goes to the board model and what the model asks for
// is carried out at once (drain_canvas_board). The board keeps its own dark
// colours under every theme.

#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

ui::Div render_canvas_board(AppWindow& w, CanvasBoard& board, WindowCx& cx);

}  // namespace ombrix::app
