#pragma once

#include <cstdint>

#include "ombrix/markdown/highlight.hpp"
#include "theme/color.hpp"

namespace ombrix::app {

// Syntax colours by highlighter token kind (0 Text … 16 Math): Catppuccin
// Mocha when dark, Latte when light, whatever the theme. Kinds past the
// last take the text colour.
uint32_t token_rgb_for(uint8_t token_kind, bool light);
Hsla token_color_for(uint8_t token_kind, bool light);
inline uint32_t token_rgb_for(markdown::TokenKind kind, bool light) {
    return token_rgb_for(static_cast<uint8_t>(kind), light);
}
inline Hsla token_color_for(markdown::TokenKind kind, bool light) {
    return token_color_for(static_cast<uint8_t>(kind), light);
}

}  // namespace ombrix::app
