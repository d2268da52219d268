#pragma once

// The command palette.

#include "ombrix/ui/scroll.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

struct PaletteState {
    bool palette_open = false;
    size_t palette_selected = 0;
    EditorInput palette_input;
    ui::ScrollHandle palette_scroll;
};

// Its entry in the overlay table.
Overlay palette_overlay();

}  // namespace ombrix::app
