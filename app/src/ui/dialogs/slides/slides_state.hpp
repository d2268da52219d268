#pragma once

// The slide presentation.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct SlidesState {
    bool slides_open = false;
    // Fills the window; the F key toggles it.
    bool slides_fullscreen = true;
    size_t slide_index = 0;
};

// Its entry in the overlay table.
Overlay slides_overlay();

// Moves `step` slides on, within the note's slides.
void step_slide(AppWindow& w, int step, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
