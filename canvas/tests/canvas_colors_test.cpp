/*
 * Pins the colour functions for cards, connectors and vector paths to exact values. The first test
 * covers the lookup from a colour code and the highlights that can replace its result. The second
 * covers how a drawing's own stroke and fill are adapted to a dark board, and what a path falls
 * back to when it has none.
 */
#include <gtest/gtest.h>

#include "ombrix/canvas/canvas_colors.hpp"

namespace canvas_colors_test {

using namespace ombrix::canvas;

TEST(CanvasColorsTest, CodesAndFallbacks) {
    // Absent and unrecognised codes differ for connectors: absent gives the blue 0x89b4fa, while
    // "7", "12" or an empty string gives the same grey as on a card.
    struct Case {
        std::optional<std::string> code;
        Rgb card;
        Rgb connector;
    } cases[] = {
        {"1", 0xf38ba8, 0xf38ba8},          {"6", 0xcba6f7, 0xcba6f7},
        {std::nullopt, 0x585b70, 0x89b4fa}, {"#ff0000", 0x585b70, 0x585b70},
        {"12", 0x585b70, 0x585b70},         {"7", 0x585b70, 0x585b70},
        {"", 0x585b70, 0x585b70},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(code_color(c.code), c.card) << c.code.value_or("<absent>");
        EXPECT_EQ(connector_color(c.code), c.connector) << c.code.value_or("<absent>");
    }
    CanvasNode card{.color = "3"};
    // A highlight replaces the card's own colour. Code "3" has the same yellow as ConnectSource,
    // so None expects that value too.
    EXPECT_EQ(card_outline_color(card, CardHighlight::ConnectTarget), 0xa6e3a1u);
    EXPECT_EQ(card_outline_color(card, CardHighlight::ConnectSource), 0xf9e2afu);
    EXPECT_EQ(card_outline_color(card, CardHighlight::Selected), 0x89b4fau);
    EXPECT_EQ(card_outline_color(card, CardHighlight::None), 0xf9e2afu);
    EXPECT_EQ(hex_color(0x00ff0a), "#00ff0a");
}

TEST(CanvasColorsTest, VectorColoursOnTheDarkBoard) {
    // Lightening moves a channel 55 % of the way to 255 and rounds: 0x00 becomes 140 (0x8c), and
    // 0x80 becomes 128 + 69.85, so 198 (0xc6).
    struct Case {
        Rgb in;
        Rgb stroke;
        Rgb fill;
    } cases[] = {
        {0x000000, 0xdce0e8, 0x000000},  // black: grey and dark
        {0x1e1e1e, 0xdce0e8, 0x1e1e1e},
        {0x000080, 0x8c8cc6, 0x000080},  // dark blue, lightened 55 %
        {0x0a0000, 0xdce0e8, 0x0a0000},  // dark but nearly grey (chroma < 0.14)
        {0xffffff, 0xffffff, 0x1e1e2e},  // white fill becomes the card body
        {0xe9ecef, 0xe9ecef, 0x1e1e2e},
        {0xa5d8ff, 0xa5d8ff, 0xa5d8ff},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adapt_vector_stroke(c.in), c.stroke) << hex_color(c.in);
        EXPECT_EQ(adapt_vector_fill(c.in), c.fill) << hex_color(c.in);
    }
    CanvasNode card{.color = "2"};
    CanvasVectorPath with_stroke{.stroke = 0x000000};
    CanvasVectorPath without{.fill = 0xffffff};
    // The order of precedence is highlight, then the path's adapted stroke, then the card's
    // colour, which is 0xfab387 for code "2".
    EXPECT_EQ(vector_path_stroke_color(with_stroke, card, CardHighlight::Selected), 0x89b4fau);
    EXPECT_EQ(vector_path_stroke_color(with_stroke, card, CardHighlight::None), 0xdce0e8u);
    EXPECT_EQ(vector_path_stroke_color(without, card, CardHighlight::None), 0xfab387u);
    EXPECT_EQ(vector_path_stroke_color(without, card, CardHighlight::ConnectSource), 0xf9e2afu);
    EXPECT_EQ(vector_path_fill_color(without), 0x1e1e2eu);
    EXPECT_EQ(vector_path_fill_color(CanvasVectorPath{}), 0x1e1e2eu);
}
}  // namespace canvas_colors_test
