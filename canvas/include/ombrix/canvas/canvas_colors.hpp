#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/canvas/canvas_document.hpp"

namespace ombrix::canvas {

// A 24-bit colour 0xRRGGBB.
using Rgb = uint32_t;

// Fixed colours of the board; it draws them as they are, under every theme.
inline constexpr Rgb kFallbackCardColor = 0x585b70;
inline constexpr Rgb kDefaultConnectorColor = 0x89b4fa;
inline constexpr Rgb kSelectionColor = 0x89b4fa;
inline constexpr Rgb kConnectSourceColor = 0xf9e2af;
inline constexpr Rgb kConnectTargetColor = 0xa6e3a1;
inline constexpr Rgb kCardBodyColor = 0x1e1e2e;

// The colour of a code "1".."6" (f38ba8, fab387, f9e2af, a6e3a1, 89b4fa,
// cba6f7); nothing for any other value, hex colours and longer codes
// included.
std::optional<Rgb> palette_code_rgb(std::string_view code);

// A card's colour: its code's colour, else 585b70 (absent or any other text).
Rgb code_color(const std::optional<std::string>& code);

// A connector's colour: its code's colour; 89b4fa when absent; 585b70 for
// any other text.
Rgb connector_color(const std::optional<std::string>& code);

// How the board currently marks a card.
enum class CardHighlight {
    None,
    Selected,
    ConnectSource,
    ConnectTarget,
};

// The outline colour of a card: connect-drag target a6e3a1, connect source
// f9e2af, selected 89b4fa, else its code colour.
Rgb card_outline_color(const CanvasNode& card, CardHighlight highlight);

// 0.2126 R + 0.7152 G + 0.0722 B with channels in 0..1.
double luminance(Rgb color);
// Largest channel minus smallest, in 0..1.
double chroma(Rgb color);

// Library colours made visible on the dark board. A stroke darker than
// luminance 0.24 becomes dce0e8 when nearly grey (chroma < 0.14), else each
// channel moves 55 % of the way to 255 (rounded, halves away from zero);
// brighter strokes pass unchanged.
Rgb adapt_vector_stroke(Rgb color);
// A nearly grey light fill (chroma < 0.12, luminance > 0.85) becomes 1e1e2e;
// other fills pass unchanged.
Rgb adapt_vector_fill(Rgb color);

// The colour a vector outline of `card` is stroked in on the board: 89b4fa
// when the card is selected, else the adapted `stroke`, else the card's
// outline colour (connect target, connect source, code colour).
Rgb vector_path_stroke_color(const CanvasVectorPath& path, const CanvasNode& card,
                             CardHighlight highlight);
// The fill of a closed vector outline: the adapted `fill`, else 1e1e2e.
Rgb vector_path_fill_color(const CanvasVectorPath& path);

// "#rrggbb", lower case, leading zeros kept.
std::string hex_color(Rgb color);

}  // namespace ombrix::canvas
