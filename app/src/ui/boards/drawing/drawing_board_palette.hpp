#pragma once

// The drawing board's fixed colours: the board keeps them under every
// theme.

#include <cstdint>

#include "ombrix/ui/color.hpp"

namespace ombrix::app::drawing_board_palette {

using Rgb = uint32_t;

inline ui::Rgba rgb(Rgb c) {
    return ui::rgb(c & 0xFFFFFF);
}
// `alpha` 0..255 over a 24-bit colour.
inline ui::Rgba with_alpha(Rgb c, uint32_t alpha) {
    return ui::rgba(((c & 0xFFFFFF) << 8) | alpha);
}

// The same as 0xAARRGGBB.
inline constexpr uint32_t argb(Rgb c, uint32_t alpha) {
    return (alpha & 0xFF) << 24 | (c & 0xFFFFFF);
}

inline constexpr Rgb kDarkBackground = 0x11111b;
inline constexpr Rgb kLightBackground = 0xeff1f5;
inline constexpr Rgb kBar = 0x181825;
inline constexpr Rgb kButton = 0x313244;
inline constexpr Rgb kButtonHover = 0x45475a;
inline constexpr Rgb kButtonHoverStrong = 0x585b70;
inline constexpr Rgb kText = 0xcdd6f4;
inline constexpr Rgb kSubtext = 0xa6adc8;
inline constexpr Rgb kMuted = 0x6c7086;
inline constexpr Rgb kInk = 0x11111b;  // dark text on light buttons
inline constexpr Rgb kBlue = 0x89b4fa;
inline constexpr Rgb kMauve = 0xcba6f7;
inline constexpr Rgb kGreen = 0xa6e3a1;
inline constexpr Rgb kTeal = 0x94e2d5;
inline constexpr Rgb kYellow = 0xf9e2af;
inline constexpr Rgb kRed = 0xf38ba8;
inline constexpr Rgb kWhite = 0xffffff;
inline constexpr Rgb kDarkGridDot = 0x45475a;   // at alpha 0x44
inline constexpr Rgb kLightGridDot = 0x9ca0b0;  // at alpha 0x66

}  // namespace ombrix::app::drawing_board_palette
