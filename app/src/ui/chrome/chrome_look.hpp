#pragma once

// Small pieces the chrome's bars share: a clickable chip with a hover
// background and a handler that runs one window operation.

#include <optional>
#include <string>
#include <utility>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"

namespace ombrix::app {

class AppWindow;

// What changes while the pointer is over a chip.
struct HoverLook {
    std::optional<ui::Rgba> bg;
    std::optional<ui::Rgba> text;
    std::optional<ui::Rgba> border;
};

// A chip with an id, 12 px text, a pointer cursor and its hover look;
// `pad_x` and `pad_y` in px, corners `radius` px.
inline ui::Div chrome_chip(std::string id, ui::Rgba text, HoverLook hover, float pad_x, float pad_y,
                           float radius) {
    return ui::div()
        .id(std::move(id))
        .px(ui::px(pad_x))
        .py(ui::px(pad_y))
        .rounded(ui::px(radius))
        .text_size(ui::px(12))
        .text_color(text)
        .whitespace_nowrap()
        .flex_shrink_0()
        .cursor_pointer()
        .hover([hover](ui::StyleBuilder& s) {
            if (hover.bg) s.bg(*hover.bg);
            if (hover.text) s.text_color(*hover.text);
            if (hover.border) s.border_color(*hover.border);
        });
}

// A click handler that runs `act(window, cx)` on the window.
template <typename Act>
auto on_chrome_click(ui::Context<AppWindow>& cx, Act act) {
    return cx.listener([act](AppWindow& self, const ui::ClickEvent&, ui::Window& win,
                             ui::Context<AppWindow>& wcx) { act(self, win, wcx); });
}

}  // namespace ombrix::app
