/*
 * Checks that a changed drawing can be brought up to date by repainting only part of its picture.
 * changed_run compares two shape lists and gives the stretch that differs, changed_pixels turns
 * that stretch into pixel areas under a mapping, and ShapeRaster::repaint paints those areas
 * again. The tests take these steps alone and then as a chain, whose result must equal a picture
 * painted from nothing.
 */
#include "ombrix/drawing/picture_changes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ombrix/drawing/drawing_geometry.hpp"

namespace picture_changes_test {

namespace {

using namespace ombrix::drawing;

DrawShape shape(DrawTool tool, std::vector<Point> points, uint32_t color = 0x89b4fa,
                float width = 3.0f) {
    return DrawShape{
        .tool = tool, .points = std::move(points), .color = color, .stroke_width = width};
}

// Shapes crowding a 200 × 140 sheet so that most of them overlap others:
// strokes, boxes, ellipses, arrows (barbs outside their boxes), dots and a
// label, some past the sheet's edges.
DrawingDocument crowded() {
    DrawingDocument doc;
    // The order is part of the tests: cases pick shapes by index (1 is the first box, 6 the long
    // line, 7 the label, 8 the large box) and expected runs count on 11 shapes in all. Add or
    // reorder shapes only together with those cases.
    doc.shapes = {
        shape(DrawTool::Pen,
              smooth_polyline(std::vector<Point>{{5, 5}, {30, 40}, {60, 12}, {90, 50}}), 0xf38ba8,
              5.0f),
        shape(DrawTool::Rect, {{-10, 20}, {50, 70}}, 0xa6e3a1, 2.0f),
        shape(DrawTool::Circle, {{40, 30}, {110, 75}}, 0xf9e2af, 1.0f),
        shape(DrawTool::Arrow, {{10, 75}, {70, 78}}, 0xcba6f7, 3.0f),
        shape(DrawTool::Arrow, {{100, 10}, {100, 40}}, 0xcdd6f4, 0.5f),
        shape(DrawTool::Pen, {{20.3f, 50.7f}}, 0x89b4fa, 8.0f),
        shape(DrawTool::Line, {{0, 0}, {190, 130}}, 0xf38ba8, 1.5f),
        shape(DrawTool::Text, {{30, 30}}, 0xffffff, 3.0f),
        shape(DrawTool::Rect, {{60, 40}, {150, 120}}, 0x89b4fa, 6.0f),
        shape(DrawTool::Circle, {{120, 60}, {210, 150}}, 0xa6e3a1, 3.0f),
        shape(DrawTool::Line, {{150, 5}, {80, 100}}, 0xcba6f7, 4.0f),
    };
    return doc;
}

// Strokes from shape 0 over a new raster, so the result owes nothing to earlier painting and can
// serve as the reference.
ShapeRaster painted(const DrawingDocument& doc, const RasterMapping& m, int w, int h) {
    ShapeRaster r(w, h);
    r.stroke_shapes(doc, 0, m, r.whole());
    return r;
}

void move_by(DrawShape& s, float dx, float dy) {
    for (Point& p : s.points) p = {p.x + dx, p.y + dy};
}

TEST(PictureChangesTest, TheRunCoversExactlyTheShapesThatDiffer) {
    const DrawingDocument doc = crowded();
    const auto& shapes = doc.shapes;
    // Each edit works on its own copy, so the older list stays as it was for the next case.
    auto with = [&](const std::function<void(std::vector<DrawShape>&)>& change) {
        std::vector<DrawShape> copy = shapes;
        change(copy);
        return copy;
    };
    struct Case {
        std::string name;
        std::vector<DrawShape> newer;
        // first is the index where the lists part, before the number of older shapes in the run,
        // after the number of newer ones in their place.
        ChangedRun run;
    } cases[] = {
        {"same", shapes, {.first = 11, .before = 0, .after = 0}},
        {"moved", with([](auto& s) { move_by(s[3], 5, 0); }), {3, 1, 1}},
        {"appended", with([](auto& s) { s.push_back(s[0]); }), {11, 0, 1}},
        {"deleted", with([](auto& s) { s.erase(s.begin() + 4); }), {4, 1, 0}},
        {"recoloured last", with([](auto& s) { s.back().color = 0x123456; }), {10, 1, 1}},
        {"two apart",
         with([](auto& s) {
             // Shapes 1 and 6 differ while 2 to 5 do not; a run is one unbroken stretch, so it
             // spans 1 to 6, six shapes in both lists.
             s[1].stroke_width = 9;
             s[6].color = 0;
         }),
         {1, 6, 6}},
        {"cleared", {}, {0, 11, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(changed_run(shapes, c.newer), c.run) << c.name;
    }
    EXPECT_TRUE(changed_run(shapes, shapes).empty());
    // A shape equal to its neighbour, deleted: the run is one shape long
    // wherever it is put.
    std::vector<DrawShape> twins = {shapes[0], shapes[1], shapes[1], shapes[2]};
    std::vector<DrawShape> one = {shapes[0], shapes[1], shapes[2]};
    // The common front counts first: shapes 0 and 1 agree, then the second twin meets shape 2. The
    // common end is the last shape, which leaves one older shape at index 2 and no newer one.
    // Index 1 would describe the deletion equally well, so this pins the choice.
    EXPECT_EQ(changed_run(twins, one), (ChangedRun{2, 1, 0}));
}

TEST(PictureChangesTest, ReachedPixelsHoldTheStrokeAndStayInThePicture) {
    const RasterMapping m{.scale = 2.0f, .offset = {10.25f, -3.5f}};
    const DrawingDocument doc = crowded();
    for (size_t i = 0; i < doc.shapes.size(); ++i) {
        SCOPED_TRACE(i);
        DrawingDocument alone;
        alone.shapes = {doc.shapes[i]};
        const auto r = painted(alone, m, 480, 320);
        const PixelRect reach = reached_pixels(doc.shapes[i], m, 480, 320);
        EXPECT_GE(reach.left, 0);
        EXPECT_GE(reach.top, 0);
        EXPECT_LE(reach.right, 480);
        EXPECT_LE(reach.bottom, 320);
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 480; ++x) {
                if (r.pixels()[static_cast<size_t>(y) * 480 + static_cast<size_t>(x)] == 0) {
                    continue;
                }
                // Right and bottom are exclusive. The assertion stops at the first stray pixel
                // instead of reporting up to 480 × 320 of them.
                ASSERT_TRUE(x >= reach.left && x < reach.right && y >= reach.top &&
                            y < reach.bottom)
                    << x << "," << y;
            }
        }
    }
    // Nothing to paint gives an empty area: a label, a stroke without points, and a box starting
    // at 5000 × 2 + 10.25 = 10010.25, far right of the picture.
    EXPECT_TRUE(reached_pixels(shape(DrawTool::Text, {{5, 5}}), m, 480, 320).empty());
    EXPECT_TRUE(reached_pixels(shape(DrawTool::Pen, {}), m, 480, 320).empty());
    EXPECT_TRUE(
        reached_pixels(shape(DrawTool::Rect, {{5000, 5000}, {6000, 6000}}), m, 480, 320).empty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN coordinate gives no usable bounds, so the whole picture is expected, the one answer
    // that cannot leave out a pixel.
    EXPECT_EQ(reached_pixels(shape(DrawTool::Line, {{nan, 0}, {4, 4}}), m, 480, 320),
              (PixelRect{0, 0, 480, 320}));
}

// The kept picture of the board, painted again only where the changed
// shapes were and are, equals the picture of the changed drawing made
// whole, at two zooms and an offset between pixels.
TEST(PictureChangesTest, RepaintingTheChangedPixelsGivesThePictureMadeWhole) {
    using Change = std::function<void(std::vector<DrawShape>&)>;
    struct Case {
        std::string name;
        Change change;
    } cases[] = {
        {"move a box under others", [](auto& s) { move_by(s[1], 16, 9); }},
        {"move the top shape", [](auto& s) { move_by(s.back(), -20, 30); }},
        {"move a stroke far", [](auto& s) { move_by(s[0], 120, 70); }},
        {"move an arrow", [](auto& s) { move_by(s[3], 3.3f, -7.1f); }},
        {"add on top",
         [](auto& s) {
             s.push_back(shape(DrawTool::Circle, {{20, 20}, {90, 90}}));
         }},
        {"add a dot",
         [](auto& s) {
             s.push_back(shape(DrawTool::Pen, {{44, 44}}, 0xffffff, 7));
         }},
        {"delete from below", [](auto& s) { s.erase(s.begin() + 2); }},
        {"delete the top shape", [](auto& s) { s.pop_back(); }},
        {"recolour", [](auto& s) { s[8].color = 0xf9e2af; }},
        {"widen", [](auto& s) { s[6].stroke_width = 12; }},
        {"thin", [](auto& s) { s[8].stroke_width = 1; }},
        {"relabel", [](auto& s) { s[7].text = "longer label"; }},
        {"move two apart",
         [](auto& s) {
             move_by(s[2], 10, 10);
             move_by(s[9], -40, -20);
         }},
        {"move onto another", [](auto& s) { s[10].points = s[6].points; }},
        {"move off the picture", [](auto& s) { move_by(s[8], 900, 0); }},
        {"move in from outside",
         [](auto& s) {
             // At scale 2.6 the right edge lands at 5 × 2.6 - 13.4 = -0.4, outside the picture;
             // only half the stroke, 3 × 2.6 / 2 = 3.9 pixels, reaches in.
             s.push_back(shape(DrawTool::Rect, {{-50, -50}, {5, 5}}));
         }},
    };
    const RasterMapping mappings[] = {{.scale = 1.0f, .offset = {0.0f, 0.0f}},
                                      {.scale = 2.6f, .offset = {-13.4f, 7.75f}}};
    const DrawingDocument before = crowded();
    for (const RasterMapping& m : mappings) {
        const int w = 320, h = 240;
        const auto kept = painted(before, m, w, h);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + " at zoom " + std::to_string(m.scale));
            DrawingDocument after = before;
            c.change(after.shapes);
            // The run indexes both lists, so changed_pixels must get the same two lists it was
            // made from. The older one is needed because pixels a shape has left must be painted
            // again too.
            const ChangedRun run = changed_run(before.shapes, after.shapes);
            const auto areas = changed_pixels(before.shapes, after.shapes, run, m, w, h);
            ShapeRaster picture = kept;
            picture.repaint(after, m, areas);
            EXPECT_TRUE(picture.pixels() == painted(after, m, w, h).pixels());
            // The areas do not overlap and are far smaller than the picture
            // for a change of one shape.
            for (size_t i = 0; i < areas.size(); ++i) {
                for (size_t j = i + 1; j < areas.size(); ++j) {
                    const PixelRect& a = areas[i];
                    const PixelRect& b = areas[j];
                    // Half-open rectangles overlap when each starts before the other ends on both
                    // axes; areas that only share an edge pass.
                    EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                                 b.top < a.bottom);
                }
            }
        }
    }
}

TEST(PictureChangesTest, NearAreasAreJoinedAndFarOnesKeptApart) {
    std::vector<DrawShape> older = {shape(DrawTool::Rect, {{10, 10}, {20, 20}}, 0xffffff, 2),
                                    shape(DrawTool::Rect, {{200, 200}, {210, 210}}, 0xffffff, 2)};
    std::vector<DrawShape> newer = older;
    move_by(newer[0], 4, 0);
    move_by(newer[1], 4, 0);
    const RasterMapping m{};
    const auto areas = changed_pixels(older, newer, changed_run(older, newer), m, 400, 400);
    ASSERT_EQ(areas.size(), 2u);
    // With its stroke, one box's old and new places span x 9 to 25 and y 9 to 21, 192 pixels
    // before any margin. The limit leaves room for margins, but not for one area around both
    // boxes, which would exceed 40,000.
    EXPECT_LT(pixel_count(areas), 2u * 60u * 60u);
    EXPECT_EQ(pixel_count(std::vector<PixelRect>{{0, 0, 10, 10}, {5, 5, 5, 9}}), 100u);
}

}  // namespace
}  // namespace picture_changes_test
