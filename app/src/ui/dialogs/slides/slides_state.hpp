#pragma once

// The slide presentation.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;
struct Overlay;

struct SlidesState {
    bool slides_open = false;
    // Fills the window; the F key toggles it.
    bool slides_fullscreen = true;
    // May run past the deck; drawing clamps it.
    size_t slide_index = 0;
};

// Its entry in the overlay table.
Overlay slides_overlay();

// Opens the open note as slides, full screen on the first slide, with the
// window root focused for the paging keys; other documents only get a
// status message.
void open_slides_mode(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

// Moves `step` slides on, within the note's slides.
void step_slide(AppWindow& w, int step, ui::Context<AppWindow>& cx);

// The presentation over the whole window: full screen or a card over a
// darkened backdrop, by `slides_fullscreen`.
ui::AnyElement render_slides_modal(const Overlay& overlay, AppWindow& w, const ThemeRoles& roles,
                                   ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
