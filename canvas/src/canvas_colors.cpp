/*
 * Chooses the colours of cards, connectors and vector drawings, packed as 0xRRGGBB. Card and
 * connector codes go through a six-entry palette with fallbacks, and a highlight wins over a
 * card's own colour. Strokes and fills that come with a vector path are adapted first: dark
 * strokes are lightened and near-white fills replaced.
 */
#include "ombrix/canvas/canvas_colors.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ombrix::canvas {

namespace {

constexpr std::array<Rgb, 6> kPalette = {0xf38ba8, 0xfab387, 0xf9e2af,
                                         0xa6e3a1, 0x89b4fa, 0xcba6f7};

double channel(Rgb color, int shift) {
    return static_cast<double>((color >> shift) & 0xff) / 255.0;
}

}  // namespace

std::optional<Rgb> palette_code_rgb(std::string_view code) {
    // Only a single character from '1' to '6' passes, which keeps the index within 0 to 5; "" and
    // "12" give no colour.
    if (code.size() != 1 || code[0] < '1' || code[0] > '6') return std::nullopt;
    return kPalette[static_cast<size_t>(code[0] - '1')];
}

Rgb code_color(const std::optional<std::string>& code) {
    if (!code) return kFallbackCardColor;
    return palette_code_rgb(*code).value_or(kFallbackCardColor);
}

Rgb connector_color(const std::optional<std::string>& code) {
    if (!code) return kDefaultConnectorColor;
    // An unknown code gives the card fallback, not the default connector colour, which is kept for
    // connectors without a code.
    return palette_code_rgb(*code).value_or(kFallbackCardColor);
}

Rgb card_outline_color(const CanvasNode& card, CardHighlight highlight) {
    switch (highlight) {
        case CardHighlight::ConnectTarget:
            return kConnectTargetColor;
        case CardHighlight::ConnectSource:
            return kConnectSourceColor;
        case CardHighlight::Selected:
            return kSelectionColor;
        case CardHighlight::None:
            break;
    }
    return code_color(card.color);
}

double luminance(Rgb color) {
    return 0.2126 * channel(color, 16) + 0.7152 * channel(color, 8) + 0.0722 * channel(color, 0);
}

double chroma(Rgb color) {
    double r = channel(color, 16), g = channel(color, 8), b = channel(color, 0);
    return std::max({r, g, b}) - std::min({r, g, b});
}

Rgb adapt_vector_stroke(Rgb color) {
    if (luminance(color) >= 0.24) return color;
    // Dark greys all become one light grey. Other dark colours move 55% of the way to white in
    // each channel and so keep their hue: 0x800000 becomes 0xc68c8c.
    if (chroma(color) < 0.14) return 0xdce0e8;
    Rgb out = 0;
    for (int shift : {16, 8, 0}) {
        double c = static_cast<double>((color >> shift) & 0xff);
        double lifted = std::min(std::round(c + (255.0 - c) * 0.55), 255.0);
        out |= static_cast<Rgb>(lifted) << shift;
    }
    return out;
}

Rgb adapt_vector_fill(Rgb color) {
    // Both tests must hold: white is replaced, but a pale yellow such as 0xffffcc has a chroma of
    // 0.2 and stays.
    if (chroma(color) < 0.12 && luminance(color) > 0.85) return kCardBodyColor;
    return color;
}

Rgb vector_path_stroke_color(const CanvasVectorPath& path, const CanvasNode& card,
                             CardHighlight highlight) {
    // Selection hides even a path's own stroke, whereas the connect highlights show only on paths
    // without one.
    if (highlight == CardHighlight::Selected) return kSelectionColor;
    if (path.stroke) return adapt_vector_stroke(*path.stroke & 0xffffff);
    return card_outline_color(card, highlight);
}

Rgb vector_path_fill_color(const CanvasVectorPath& path) {
    return path.fill ? adapt_vector_fill(*path.fill & 0xffffff) : kCardBodyColor;
}

std::string hex_color(Rgb color) {
    return fmt::format("#{:06x}", color & 0xffffff);
}

}  // namespace ombrix::canvas
