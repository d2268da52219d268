/*
 * Checks the painting of drawings into 32-bit pixels with alpha in the top byte. stroke_shapes
 * blends the shapes from a given index on into one area of a ShapeRaster, under a mapping from
 * drawing units to pixels. Small drawings are compared with coverage worked out by hand; busy ones
 * are painted along two routes, such as tiles, shifts or appended shapes, whose pixels must agree
 * exactly. As strokes blend onto what is there, a route must cover a pixel only once per shape.
 */
#include "ombrix/drawing/shape_raster.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ombrix/drawing/drawing_geometry.hpp"

namespace shape_raster_test {

namespace {

using namespace ombrix::drawing;

uint32_t alpha(uint32_t pixel) {
    return pixel >> 24;
}

// There is no bounds check: x and y must lie inside the picture.
uint32_t at(const ShapeRaster& r, int x, int y) {
    return r
        .pixels()[static_cast<size_t>(y) * static_cast<size_t>(r.width()) + static_cast<size_t>(x)];
}

DrawShape shape(DrawTool tool, std::vector<Point> points, uint32_t color = 0x89b4fa,
                float width = 3.0f) {
    return DrawShape{
        .tool = tool, .points = std::move(points), .color = color, .stroke_width = width};
}

ShapeRaster painted(const DrawingDocument& doc, int w, int h, RasterMapping m = {}) {
    ShapeRaster r(w, h);
    r.stroke_shapes(doc, 0, m, r.whole());
    return r;
}

// A busy drawing: strokes, boxes, ellipses, arrows whose barbs stick out of
// their boxes, dots and a label, some reaching past the picture's edges.
DrawingDocument busy() {
    DrawingDocument doc;
    doc.shapes = {
        shape(DrawTool::Pen,
              smooth_polyline(std::vector<Point>{{5, 5}, {30, 40}, {60, 12}, {90, 50}}), 0xf38ba8,
              5.0f),
        shape(DrawTool::Rect, {{-10, 20}, {50, 70}}, 0xa6e3a1, 2.0f),
        shape(DrawTool::Circle, {{40, 30}, {110, 75}}, 0xf9e2af, 1.0f),
        shape(DrawTool::Arrow, {{10, 75}, {70, 78}}, 0xcba6f7, 3.0f),
        shape(DrawTool::Arrow, {{100, 10}, {100, 40}}, 0xcdd6f4, 0.5f),
        shape(DrawTool::Pen, {{20.3f, 50.7f}}, 0x89b4fa, 8.0f),
        shape(DrawTool::Line, {{0, 0}, {120, 90}}, 0xf38ba8, 1.5f),
        shape(DrawTool::Text, {{30, 30}}, 0xffffff, 3.0f),
    };
    return doc;
}

TEST(ShapeRasterTest, AHorizontalLineCoversItsRowsAndNothingElse) {
    DrawingDocument doc;
    doc.shapes = {shape(DrawTool::Line, {{4, 10}, {16, 10}}, 0x89b4fa, 3.0f)};
    auto r = painted(doc, 24, 20);
    // Rows 8.5 … 11.5 lie under the stroke: rows 9 and 10 whole, 8 and 11
    // half.
    struct Case {
        int x, y;
        uint32_t pixel;
    } cases[] = {
        {10, 9, 0xff89b4fa}, {10, 10, 0xff89b4fa}, {10, 7, 0}, {10, 12, 0}, {21, 10, 0}, {0, 10, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(at(r, c.x, c.y), c.pixel) << c.x << "," << c.y;
    EXPECT_NEAR(alpha(at(r, 10, 8)), 128u, 1u);
    EXPECT_NEAR(alpha(at(r, 10, 11)), 128u, 1u);
    // The round end reaches 1.5 px past the last point.
    EXPECT_GT(alpha(at(r, 16, 10)), 200u);
    // 16 + 1.5 = 17.5, so pixel 18 is out of reach.
    EXPECT_EQ(alpha(at(r, 18, 10)), 0u);
}

TEST(ShapeRasterTest, WidthsScaleWithTheMappingAndThinLinesFade) {
    struct Case {
        float width, scale;
        uint32_t centre_alpha;  // of the pixel the line runs through
    } cases[] = {
        {3.0f, 1.0f, 255}, {1.0f, 1.0f, 255}, {1.0f, 0.5f, 128},
        {2.0f, 0.2f, 102}, {1.0f, 2.0f, 255},
    };
    // The width in pixels is width × scale. From 1 pixel up the centre is opaque; below that the
    // alpha drops to the width's share: 2 × 0.2 = 0.4, and 0.4 × 255 = 102. Dividing 10.5 by the
    // scale keeps the line on the middle of row 10 at each zoom.
    for (const auto& c : cases) {
        DrawingDocument doc;
        doc.shapes = {shape(DrawTool::Line, {{0, 10.5f / c.scale}, {40, 10.5f / c.scale}}, 0xffffff,
                            c.width)};
        auto r = painted(doc, 40, 20, {.scale = c.scale});
        EXPECT_NEAR(alpha(at(r, 4, 10)), c.centre_alpha, 1u) << c.width << " at " << c.scale;
    }
}

TEST(ShapeRasterTest, PiecesOfOneShapeBlendOnceAndLaterShapesLieOnTop) {
    // A stroke doubling back over itself looks like the single line.
    DrawingDocument single, doubled;
    single.shapes = {shape(DrawTool::Line, {{3, 8.2f}, {30, 8.2f}}, 0xf38ba8, 2.5f)};
    doubled.shapes = {shape(DrawTool::Pen, {{3, 8.2f}, {30, 8.2f}, {3, 8.2f}}, 0xf38ba8, 2.5f)};
    // The stroke spans 6.95 to 9.45, so row 9 is 0.45 covered. Blending the way there and the way
    // back separately would raise that to about 0.70 (0.45 + 0.55 × 0.45) and make the edge
    // heavier than the single line's.
    EXPECT_EQ(painted(single, 34, 16).pixels(), painted(doubled, 34, 16).pixels());

    DrawingDocument crossing;
    crossing.shapes = {shape(DrawTool::Line, {{0, 10}, {20, 10}}, 0xa6e3a1, 4.0f),
                       shape(DrawTool::Line, {{10, 0}, {10, 20}}, 0xcba6f7, 4.0f)};
    EXPECT_EQ(at(painted(crossing, 20, 20), 10, 10), 0xffcba6f7);
}

TEST(ShapeRasterTest, LabelsAndToolsWithoutOutlinesPaintNothing) {
    for (DrawTool tool : {DrawTool::Text, DrawTool::Select, DrawTool::Eraser}) {
        DrawingDocument doc;
        doc.shapes = {shape(tool, {{2, 2}, {12, 12}})};
        auto r = painted(doc, 16, 16);
        EXPECT_EQ(r.pixels(), std::vector<uint32_t>(256, 0u)) << draw_tool_name(tool);
    }
}

// The board's cache relies on these: a picture made in parts, moved and
// finished at the edges, or extended with appended shapes, is the picture
// made whole.
TEST(ShapeRasterTest, PartsMovesAndAppendsGiveThePictureMadeWhole) {
    const DrawingDocument doc = busy();
    const RasterMapping m{.scale = 1.5f, .offset = {3.25f, -4.5f}};
    const auto whole = painted(doc, 150, 110, m).pixels();

    ShapeRaster tiled(150, 110);
    // The tiles fill 150 × 110 without overlap; an overlap would blend partly covered pixels
    // twice.
    for (PixelRect tile :
         {PixelRect{0, 0, 70, 50}, PixelRect{70, 0, 150, 50}, PixelRect{0, 50, 150, 110}}) {
        tiled.stroke_shapes(doc, 0, m, tile);
    }
    EXPECT_EQ(tiled.pixels(), whole);

    DrawingDocument first_half;
    first_half.shapes.assign(doc.shapes.begin(), doc.shapes.begin() + 4);
    ShapeRaster appended = painted(first_half, 150, 110, m);
    // Starts at shape 4, because the first four are already painted and must not be stroked again.
    appended.stroke_shapes(doc, 4, m, appended.whole());
    EXPECT_EQ(appended.pixels(), whole);

    struct Move {
        // A zero leaves an empty strip on that axis, -149 keeps one old column, and 300 pushes the
        // whole picture out and asks for a strip wider than the picture.
        int dx, dy;
    } moves[] = {{7, 0}, {0, -9}, {-12, 5}, {20, 30}, {-149, 0}, {300, 0}};
    for (auto [dx, dy] : moves) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        // Made at the old place, moved, and the uncovered edges stroked.
        RasterMapping old_place{m.scale, {m.offset.x - dx, m.offset.y - dy}};
        ShapeRaster moved = painted(doc, 150, 110, old_place);
        moved.shift(dx, dy);
        // For dy = 5 the uncovered rows are 0 to 4, for dy = -9 they are 101 to 109.
        PixelRect rows = dy > 0 ? PixelRect{0, 0, 150, dy} : PixelRect{0, 110 + dy, 150, 110};
        // The columns below or above the rows, so no pixel is stroked twice.
        int top = dy > 0 ? dy : 0, bottom = dy > 0 ? 110 : 110 + dy;
        PixelRect columns =
            dx > 0 ? PixelRect{0, top, dx, bottom} : PixelRect{150 + dx, top, 150, bottom};
        moved.stroke_shapes(doc, 0, m, rows);
        moved.stroke_shapes(doc, 0, m, columns);
        EXPECT_EQ(moved.pixels(), whole);
    }
}

// A large picture is stroked in bands of rows side by side; small parts of
// it are stroked in one go. Both give the same pixels, shapes crossing the
// bands' edges included.
TEST(ShapeRasterTest, APictureMadeInBandsIsThePictureMadeInSmallParts) {
    DrawingDocument doc;
    uint32_t seed = 11;
    auto next = [&seed](float range) {
        // Unsigned overflow wraps by definition and the seed is fixed, so each run makes the same
        // drawing. The low bits of such a generator repeat after short periods, hence the shift.
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 10000) / 10000.0f * range;
    };
    static constexpr DrawTool kTools[] = {DrawTool::Pen, DrawTool::Rect, DrawTool::Circle,
                                          DrawTool::Arrow};
    for (int i = 0; i < 400; ++i) {
        // The calls to next stand inside braces, which are evaluated left to right; as plain
        // function arguments their order could differ between compilers.
        Point p{next(640), next(480)};
        doc.shapes.push_back(shape(kTools[i % 4], {p, {p.x + next(120) - 60, p.y + next(160) - 80}},
                                   0x101010u * static_cast<uint32_t>(i % 15 + 1),
                                   1.0f + static_cast<float>(i % 6)));
    }
    const RasterMapping m{.scale = 1.0f, .offset = {0.25f, 0.5f}};
    const auto whole = painted(doc, 640, 480, m).pixels();
    ShapeRaster parts(640, 480);
    // Four by eight tiles of 160 × 60 fill 640 × 480 exactly.
    for (int top = 0; top < 480; top += 60) {
        for (int left = 0; left < 640; left += 160) {
            parts.stroke_shapes(doc, 0, m, {left, top, left + 160, top + 60});
        }
    }
    EXPECT_TRUE(parts.pixels() == whole);
}

TEST(ShapeRasterTest, ClearAndStrokeChangeOnlyTheirArea) {
    const DrawingDocument doc = busy();
    auto full = painted(doc, 120, 90);
    ShapeRaster r = full;
    r.clear({10, 10, 60, 40});
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) {
            // Right and bottom are exclusive: columns 10 to 59, rows 10 to 39.
            bool inside = x >= 10 && x < 60 && y >= 10 && y < 40;
            ASSERT_EQ(at(r, x, y), inside ? 0u : at(full, x, y)) << x << "," << y;
        }
    }
    ShapeRaster clipped(120, 90);
    clipped.stroke_shapes(doc, 0, {}, {10, 10, 60, 40});
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) {
            bool inside = x >= 10 && x < 60 && y >= 10 && y < 40;
            // Clipping must not alter coverage, also where the area's edge cuts through a shape.
            ASSERT_EQ(at(clipped, x, y), inside ? at(full, x, y) : 0u) << x << "," << y;
        }
    }
}

TEST(ShapeRasterTest, OddWidthsAndEmptyPicturesAreSafe) {
    DrawingDocument doc;
    // Zero, negative and NaN widths count as 1 pixel here. Each line runs along the middle of a
    // row, so that width fills just the one row: 5.5 ± 0.5 is 5 to 6.
    doc.shapes = {shape(DrawTool::Line, {{0, 5.5f}, {20, 5.5f}}, 0xffffff, 0.0f),
                  shape(DrawTool::Line, {{0, 8.5f}, {20, 8.5f}}, 0xffffff, -4.0f),
                  shape(DrawTool::Line, {{0, 11.5f}, {20, 11.5f}}, 0xffffff,
                        std::numeric_limits<float>::quiet_NaN())};
    auto r = painted(doc, 24, 16);
    // Each is the thinnest line: one pixel row.
    for (int y : {5, 8, 11}) EXPECT_EQ(alpha(at(r, 10, y)), 255u) << y;
    for (int y : {4, 6, 7, 9, 10, 12}) EXPECT_EQ(alpha(at(r, 10, y)), 0u) << y;

    // A picture without pixels must take the same calls as a full one, and a negative width is
    // expected to become zero.
    ShapeRaster empty(0, 0);
    empty.stroke_shapes(doc, 0, {}, empty.whole());
    empty.shift(3, 3);
    EXPECT_TRUE(empty.pixels().empty());
    ShapeRaster negative(-5, 10);
    EXPECT_EQ(negative.width(), 0);
}

}  // namespace
}  // namespace shape_raster_test
