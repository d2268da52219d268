#pragma once

// The base board's frame: the header (title with the shown count, type
// pills, layout buttons, filter input, CSV export), a notice while the base
// is read-only, and the body as a table or a kanban board. Table rows and
// kanban cards are windowed lists, so only the rows in view are built. The
// board keeps its own dark colours under every theme.

#include "ombrix/ui/div.hpp"
#include "ui/boards/base/base_board.hpp"

namespace ombrix::app {

ui::Div render_base_board(AppWindow& w, BaseBoard& board, WindowCx& cx);

}  // namespace ombrix::app
