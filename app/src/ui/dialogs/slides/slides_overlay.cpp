/*
 * Connects the slide presentation to the window: an overlay entry whose key handler pages through
 * the deck, the function that opens it on a Markdown document, and the stepping itself. All of
 * them work on the window's one SlidesState. The deck itself is not kept there; each step splits
 * the document's raw text again, so the index has to be fitted to the number of slides found at
 * that moment.
 */
#include <algorithm>

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "note_text/note_text.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

namespace {

// The presentation's paging keys: F flips full screen, Up, Left and PageUp
// go back, Down, Right, Space, Enter and PageDown on.
bool slides_key(AppWindow& w, const ui::Keystroke& k, Overlay::Cx& cx) {
    const std::string& key = k.key;
    if (key == "f") {
        w.slides->slides_fullscreen = !w.slides->slides_fullscreen;
        cx.notify();
        return true;
    }
    if (key == "up" || key == "left" || key == "pageup") {
        step_slide(w, -1, cx);
        return true;
    }
    if (key == "down" || key == "right" || key == "space" || key == "enter" || key == "pagedown") {
        step_slide(w, 1, cx);
        return true;
    }
    return false;
}

}  // namespace

Overlay slides_overlay() {
    return Overlay{
        .id = "slides-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.slides->slides_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.slides->slides_open = false; },
        .render = &render_slides_modal,
        .on_key = &slides_key,
        .escape_priority = 26,
        .black_backdrop_alpha = 0xcc,
    };
}

void open_slides_mode(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    if (w.doc->view_kind != ViewKind::Markdown) {
        set_status(w, PackText{.key = "status.markdown_only_slides"});
        cx.notify();
        return;
    }
    w.slides->slide_index = 0;
    w.slides->slides_open = true;
    w.slides->slides_fullscreen = true;
    if (window) w.focus_handle.focus(*window);
    cx.notify();
}

void step_slide(AppWindow& w, int step, ui::Context<AppWindow>& cx) {
    auto slides = split_markdown_slides(w.doc->raw_text);
    // An empty deck counts as one slide, so last is 0 and not -1, which would make the bounds of
    // the clamp below invalid.
    long last = static_cast<long>(std::max<size_t>(slides.size(), 1)) - 1;
    // The stored index is pulled back to the last slide before the step is added, so a step back
    // takes effect at once: with 3 slides and a stored index of 7, last is 2 and a step of -1
    // gives 1.
    long index = std::min<long>(static_cast<long>(w.slides->slide_index), last) + step;
    w.slides->slide_index = static_cast<size_t>(std::clamp<long>(index, 0, last));
    cx.notify();
}

}  // namespace ombrix::app
