#pragma once

// The dropdowns the toolbar opens over the board surface, one per open
// menu in a fixed order: note picker, image picker, layer, shape and align
// menus, asset library, plugin, template and export menus. Presses and
// wheel turns on a dropdown stay there. An open picker lists the vault's
// notes or images afresh when the vault's tree changed since it was filled.

#include <vector>

#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

std::vector<ui::Div> render_picker_overlays(AppWindow& w, CanvasBoard& board, WindowCx& cx);

}  // namespace ombrix::app
