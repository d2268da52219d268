#pragma once

// The asset library dropdown: title with counts and the import button, the
// search input, category and favourite chips, the notice line and the grid
// of items (only the rows in view are built). A tile inserts its item; its
// star marks it as a favourite. Its own texts are in Chinese when `zh`,
// else in English.

#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

ui::Div render_asset_library(CanvasBoard& board, bool zh, WindowCx& cx);

}  // namespace ombrix::app
