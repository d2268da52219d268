#pragma once

// The canvas board's own colours. The board keeps one dark look whatever
// the window's theme, so its colours are named here rather than mapped
// through the theme roles; card and connector colours come from
// ombrix/canvas/canvas_colors.hpp.

#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/ui/color.hpp"

namespace ombrix::app::canvas_board_palette {

inline ui::Rgba rgb(canvas::Rgb c) {
    return ui::rgb(c);
}
// `alpha` 0..255 over a 24-bit colour.
inline ui::Rgba with_alpha(canvas::Rgb c, uint32_t alpha) {
    return ui::rgba((c << 8) | alpha);
}

inline constexpr canvas::Rgb kBackground = 0x11111b;
inline constexpr canvas::Rgb kBar = 0x181825;
inline constexpr canvas::Rgb kCard = canvas::kCardBodyColor;
inline constexpr canvas::Rgb kButton = 0x252536;
inline constexpr canvas::Rgb kLine = 0x313244;
inline constexpr canvas::Rgb kGridDot = 0x45475a;
inline constexpr canvas::Rgb kMuted = 0x6c7086;
inline constexpr canvas::Rgb kSubtext = 0xa6adc8;
inline constexpr canvas::Rgb kText = 0xcdd6f4;
inline constexpr canvas::Rgb kBlue = canvas::kSelectionColor;
inline constexpr canvas::Rgb kYellow = canvas::kConnectSourceColor;
inline constexpr canvas::Rgb kGreen = canvas::kConnectTargetColor;
inline constexpr canvas::Rgb kMauve = 0xcba6f7;
inline constexpr canvas::Rgb kRed = 0xf38ba8;

}  // namespace ombrix::app::canvas_board_palette
