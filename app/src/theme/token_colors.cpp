/*
 * Finds the colour of a highlighter token in a fixed table of dark and light pairs, and gives it
 * as packed RGB or as HSLA. The HSLA form is converted from the RGB lookup, so the two agree.
 */
#include "theme/token_colors.hpp"

#include <array>

namespace ombrix::app {

namespace {

struct TokenColor {
    uint32_t dark;
    uint32_t light;
};

// Rows are indexed by the kind's number, so their order must match it: kind 4 reads 0xfab387 when
// dark.
constexpr std::array<TokenColor, 17> kTokenColors{{
    {0xcdd6f4, 0x4c4f69},  // Text
    {0xcba6f7, 0x8839ef},  // Keyword
    {0xa6e3a1, 0x40a02b},  // String
    {0x6c7086, 0x8c8fa1},  // Comment
    {0xfab387, 0xfe640b},  // Number
    {0xf9e2af, 0xdf8e1d},  // Type
    {0x89b4fa, 0x1e66f5},  // Function
    {0x94e2d5, 0x179299},  // Meta
    {0x89dceb, 0x04a5e5},  // Operator
    {0xf38ba8, 0xd20f39},  // Heading
    {0xcba6f7, 0x8839ef},  // WikiLink
    {0xa6e3a1, 0x40a02b},  // InlineCode
    {0x89b4fa, 0x1e66f5},  // Tag
    {0x89b4fa, 0x1e66f5},  // ListMarker
    {0x94e2d5, 0x179299},  // Quote
    {0xf5e0dc, 0x2d2f45},  // Bold
    {0xf9e2af, 0xdf8e1d},  // Math
}};

}  // namespace

uint32_t token_rgb_for(uint8_t token_kind, bool light) {
    // Kind 17 is already out of range and takes row 0.
    const TokenColor& c =
        token_kind < kTokenColors.size() ? kTokenColors[token_kind] : kTokenColors[0];
    return light ? c.light : c.dark;
}

Hsla token_color_for(uint8_t token_kind, bool light) {
    return hsla_from_rgb(token_rgb_for(token_kind, light));
}

}  // namespace ombrix::app
