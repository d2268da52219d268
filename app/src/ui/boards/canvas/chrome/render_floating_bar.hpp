#pragma once

// The floating selection bar at the board surface's top-right corner:
// quick actions for the selected card (edit or open, text styles,
// duplicate, lock, colour, delete) or the selected connector (disconnect,
// line style, routing, colour, label), with the colour row beneath it while
// that is open. None when nothing (or nothing that still exists) is
// selected. Its texts are in Chinese when `zh`, else in English.

#include <optional>

#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

std::optional<ui::Div> render_floating_selection_bar(CanvasBoard& board, bool zh, WindowCx& cx);

}  // namespace ombrix::app
