/*
 * Checks the SVG text that to_svg_with_bg makes from a drawing and a background. Whole pictures
 * are compared with stored files, while number formatting and arrow heads are checked by searching
 * the output for one points attribute. The documents are built in memory, so the JSON reader plays
 * no part here.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "ombrix/drawing/drawing_document.hpp"

namespace drawing_svg_test {

namespace {

using namespace ombrix::drawing;

// Binary mode keeps line ends as stored, which a byte-for-byte comparison needs. A file that can't
// be opened yields an empty string, and the caller asserts against that so a missing file is
// reported as such.
std::string golden(std::string_view name) {
    std::ifstream in(std::filesystem::path(OMBRIX_TEST_DATA_DIR) / "svg" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

DrawShape shape(DrawTool tool, std::vector<Point> points, uint32_t color, float width,
                std::optional<std::string> text = std::nullopt) {
    return DrawShape{.tool = tool,
                     .points = std::move(points),
                     .color = color,
                     .stroke_width = width,
                     .text = std::move(text)};
}

TEST(DrawingSvgTest, Goldens) {
    struct Case {
        std::string_view file;
        DrawingDocument doc;
        DrawingBackground background;
    };
    // The pen dot has two equal points, a stroke without length. In escaping.svg one text holds
    // markup characters and quotes, and the second Text shape has two points but no text at all.
    const Case cases[] = {
        {"empty.svg", {}, DrawingBackground::Dark},
        {"pen_dot.svg",
         DrawingDocument({shape(DrawTool::Pen, {{100, 100}, {100, 100}}, 0xF38BA8, 3)}),
         DrawingBackground::Dark},
        {"arrow_head.svg",
         DrawingDocument({shape(DrawTool::Arrow, {{0, 0}, {100, 0}}, 0x0000FF, 4)}),
         DrawingBackground::Light},
        {"escaping.svg",
         DrawingDocument({shape(DrawTool::Text, {{10, 20}}, 0xcdd6f4, 3, "a<b & c \"q\" >"),
                          shape(DrawTool::Text, {{50, 60}, {230, 100}}, 0xcdd6f4, 3)}),
         DrawingBackground::Dark},
        // Select, Eraser and point-less shapes draw nothing but their points
        // still widen the picture; high colour bits are dropped; thin widths
        // are raised to 1.
        {"shapes.svg",
         DrawingDocument({shape(DrawTool::Rect, {{10, 10}, {50, 30}}, 0xa6e3a1, 0.5f),
                          shape(DrawTool::Pen, {}, 0xa6e3a1, 3),
                          shape(DrawTool::Circle, {{60, 40}, {60.5f, 100}}, 0xFF00FF00, 0.5f),
                          shape(DrawTool::Line, {{0, 0}, {30, -10}}, 0xa6e3a1, 12.5f),
                          shape(DrawTool::Eraser, {{200, 300}}, 0, 3),
                          shape(DrawTool::Select, {{1, 1}, {2, 2}}, 0, 3)}),
         DrawingBackground::Dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string expected = golden(c.file);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(c.doc.to_svg_with_bg(c.background), expected);
    }
}

// Coordinates print as "{:.1f}" would: the exact value rounded, halves to
// even, "-0.0" for small negatives, any magnitude.
TEST(DrawingSvgTest, CoordinatesAtOneDecimal) {
    std::mt19937 rng(5);
    // 0.25 and 3.75 are exact in binary and so true ties: to even they give 0.2 and 3.8. 0.35f is
    // really slightly below 0.35 and gives 0.3, so rounding must use the exact value and not the
    // decimal one seems to have typed.
    std::vector<Point> points = {{0.25f, 0.35f},      {-0.04f, -0.0f},     {2.5f, 3.75f},
                                 {-2.25f, 1e20f},     {-3.4e38f, 1e15f},   {999999.94f, 7.05f},
                                 {1.0e-8f, -1.0e-8f}, {123456.78f, -0.5f}, {INFINITY, NAN}};
    std::uniform_real_distribution<float> any(-1e6f, 1e6f);
    // Odd counts of quarters end in .25 or .75, exact ties at one decimal; times 0.05f they land
    // close to ties instead, on either side.
    std::uniform_int_distribution<int> quarters(-40000, 40000);
    for (int i = 0; i < 2000; ++i) {
        points.push_back({any(rng), static_cast<float>(quarters(rng)) * 0.25f});
        points.push_back({static_cast<float>(quarters(rng)) * 0.05f, any(rng) * 1e-3f});
    }
    DrawingDocument doc({shape(DrawTool::Pen, points, 0xffffff, 1)});
    // Beyond the float range and not-a-number are clamped: readers refuse
    // "inf" and "nan".
    auto written = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -FLT_MAX, FLT_MAX); };
    std::string expected;
    for (const Point& p : points) {
        expected +=
            fmt::format("{}{:.1f},{:.1f}", expected.empty() ? "" : " ", written(p.x), written(p.y));
    }
    std::string svg = doc.to_svg_with_bg(DrawingBackground::Dark);
    // Including the attribute's start and its closing quote makes the match cover the full list,
    // so a lost, added or reordered point fails too.
    EXPECT_NE(svg.find("points=\"" + expected + "\" />"), std::string::npos);
}

TEST(DrawingSvgTest, DiagonalArrowHeadIsSymmetric) {
    // The arrow is vertical, so the wings differ only in the sign of x, and SVG's y axis grows
    // downwards. The tip stays on the end point while the base lies at 50 - 13 = 37.
    DrawingDocument doc({shape(DrawTool::Arrow, {{0, 0}, {0, 50}}, 0x123456, 0)});
    // Pointing down, width raised to 1: head 13 long, base at y = 37, wings
    // 5.85 either side.
    EXPECT_NE(
        doc.to_svg_with_bg(DrawingBackground::Dark).find("points=\"-5.8,37.0 0.0,50.0 5.8,37.0\""),
        std::string::npos);
}

}  // namespace
}  // namespace drawing_svg_test
