#include "ui/dialogs/slides/slides_state.hpp"

#include <algorithm>

#include "ui/app_window.hpp"
#include "ui_helpers/note_text.hpp"

namespace ombrix::app {

Overlay slides_overlay() {
    return Overlay{
        .id = "slides-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.slides.slides_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.slides.slides_open = false; },
        .render = &render_modal_frame,
        .escape_priority = 26,
    };
}

}  // namespace ombrix::app

namespace ombrix::app {

void step_slide(AppWindow& w, int step, ui::Context<AppWindow>& cx) {
    auto slides = split_markdown_slides(w.doc.raw_text);
    long last = static_cast<long>(std::max<size_t>(slides.size(), 1)) - 1;
    long index = std::min<long>(static_cast<long>(w.slides.slide_index), last) + step;
    w.slides.slide_index = static_cast<size_t>(std::clamp<long>(index, 0, last));
    cx.notify();
}

}  // namespace ombrix::app
