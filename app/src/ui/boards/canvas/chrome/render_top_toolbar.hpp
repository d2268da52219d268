#pragma once

// The strip across the top of the canvas board: mode chips, the add
// buttons, snapping, the arrange menus, undo and redo, the export, template,
// asset and plugin menus, the GTD plugin and the inspector toggle. It keeps
// nothing of its own; every control reads and changes the board.

#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

ui::Div render_top_toolbar(AppWindow& w, CanvasBoard& board, WindowCx& cx);

}  // namespace ombrix::app
