#pragma once

// The base board's own colours. The board keeps one dark look whatever the
// window's theme, so its colours are named here rather than mapped through
// the theme roles; the status badges bring their colours from
// ombrix/bases/base_status.hpp.

#include <cstdint>

#include "ombrix/ui/color.hpp"

namespace ombrix::app::base_board_palette {

using Rgb = uint32_t;

inline ui::Rgba rgb(Rgb c) {
    return ui::rgb(c);
}

inline constexpr Rgb kBackground = 0x1e1e2e;
inline constexpr Rgb kBar = 0x181825;
inline constexpr Rgb kInputBackground = 0x11111b;
inline constexpr Rgb kLine = 0x313244;
inline constexpr Rgb kRowLine = 0x252536;
inline constexpr Rgb kBorder = 0x45475a;
inline constexpr Rgb kMuted = 0x6c7086;
inline constexpr Rgb kSubtext = 0xa6adc8;
inline constexpr Rgb kText = 0xcdd6f4;
inline constexpr Rgb kOnAccent = 0x11111b;
inline constexpr Rgb kTitle = 0x94e2d5;
inline constexpr Rgb kBlue = 0x89b4fa;
inline constexpr Rgb kMauve = 0xcba6f7;
inline constexpr Rgb kYellow = 0xf9e2af;
inline constexpr Rgb kGreen = 0xa6e3a1;
inline constexpr Rgb kRosewater = 0xf5e0dc;
inline constexpr Rgb kRed = 0xf38ba8;

}  // namespace ombrix::app::base_board_palette
