#pragma once

// The graph board's own colours. The board keeps one dark look whatever
// the window's theme, so its colours are named here rather than mapped
// through the theme roles.

#include "ombrix/ui/color.hpp"

namespace ombrix::app::graph_board_palette {

inline ui::Rgba background() {
    return ui::rgb(0x11111b);
}
inline ui::Rgba bar() {
    return ui::rgb(0x181825);
}
inline ui::Rgba surface() {
    return ui::rgb(0x313244);
}
inline ui::Rgba surface_hover() {
    return ui::rgb(0x45475a);
}
inline ui::Rgba overlay() {
    return ui::rgb(0x585b70);
}
inline ui::Rgba muted() {
    return ui::rgb(0x6c7086);
}
inline ui::Rgba subtext() {
    return ui::rgb(0xa6adc8);
}
inline ui::Rgba text() {
    return ui::rgb(0xcdd6f4);
}
inline ui::Rgba mauve() {
    return ui::rgb(0xcba6f7);
}
inline ui::Rgba blue() {
    return ui::rgb(0x89b4fa);
}
inline ui::Rgba lavender() {
    return ui::rgb(0xb4befe);
}
inline ui::Rgba green() {
    return ui::rgb(0xa6e3a1);
}
inline ui::Rgba teal() {
    return ui::rgb(0x94e2d5);
}
inline ui::Rgba yellow() {
    return ui::rgb(0xf9e2af);
}
inline ui::Rgba red() {
    return ui::rgb(0xf38ba8);
}
inline ui::Rgba rosewater() {
    return ui::rgb(0xf5e0dc);
}

// `color` with the alpha byte `alpha`.
inline ui::Rgba with_alpha(ui::Rgba color, unsigned alpha) {
    color.a = static_cast<float>(alpha) / 255.0f;
    return color;
}

}  // namespace ombrix::app::graph_board_palette
