/*
 * Checks the geometry behind drawing and picking: smoothing, bounding boxes, hit tests, erasing,
 * the Shift constraints and the mapping between window and drawing. The expected values are worked
 * out by hand and often lie right at a limit, with a partner just beyond it. Searches through a
 * document skip shapes by cached boxes, so a second group of tests compares them with a plain scan
 * and checks that the boxes follow each kind of change. Code that edits a shape in place has to
 * tell the document, while adding shapes needs no call.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ombrix/drawing/drawing_geometry.hpp"

namespace drawing_geometry_test {

namespace {

using namespace ombrix::drawing;

// Passes the text on as an optional, since a label that is missing and one that is empty give
// boxes of different widths.
DrawShape shape(DrawTool tool, std::vector<Point> points, float width = 3.0f,
                std::optional<std::string> text = std::nullopt) {
    return DrawShape{.tool = tool,
                     .points = std::move(points),
                     .color = 0xF38BA8,
                     .stroke_width = width,
                     .text = std::move(text)};
}

TEST(DrawingGeometryTest, SmoothingCutsCornersTwice) {
    const std::vector<Point> in = {{0, 0}, {4, 0}, {4, 4}};
    // Each pass keeps the two ends and replaces every segment by its points at 1/4 and 3/4. The
    // first pass gives (0,0) (1,0) (3,0) (4,1) (4,3) (4,4), and the second turns those 6 points
    // into 12. Quarters are exact in binary, so plain equality works.
    EXPECT_EQ(smooth_polyline(in), (std::vector<Point>{{0, 0},
                                                       {0.25f, 0},
                                                       {0.75f, 0},
                                                       {1.5f, 0},
                                                       {2.5f, 0},
                                                       {3.25f, 0.25f},
                                                       {3.75f, 0.75f},
                                                       {4, 1.5f},
                                                       {4, 2.5f},
                                                       {4, 3.25f},
                                                       {4, 3.75f},
                                                       {4, 4}}));
    const std::vector<Point> two = {{1, 2}, {3, 4}};
    // Two points have no corner to cut, so they come back as they are, without points added
    // between them.
    EXPECT_EQ(smooth_polyline(two), two);
    EXPECT_TRUE(smooth_polyline({}).empty());
}

TEST(DrawingGeometryTest, BoundingBoxes) {
    struct Case {
        std::string_view name;
        DrawShape shape;
        std::optional<Box> box;
    };
    // Shapes are padded by their width but by at least 6: width 3 gives 10 - 6 = 4, width 10 gives
    // 10 - 10 = 0. A circle uses only its first and last point, in either order, while a pen
    // stroke uses all of its points. Text ignores the stroke width and has a padding of 4: "ab"
    // spans 2 * 14 + 16 = 44, so it runs from 96 to 148. An empty label is 30 wide, and a Chinese
    // character counts once, not once for each of its bytes.
    const Case cases[] = {
        {"rect width 3", shape(DrawTool::Rect, {{10, 10}, {50, 30}}, 3), Box{4, 4, 56, 36}},
        {"rect width 10", shape(DrawTool::Rect, {{10, 10}, {50, 30}}, 10), Box{0, 0, 60, 40}},
        {"reversed circle", shape(DrawTool::Circle, {{50, 30}, {0, 99}, {10, 10}}, 1),
         Box{4, 4, 56, 36}},
        {"text ab", shape(DrawTool::Text, {{100, 50}}, 20, "ab"), Box{96, 46, 148, 82}},
        {"text without label", shape(DrawTool::Text, {{100, 50}}), Box{96, 46, 176, 82}},
        {"text empty label", shape(DrawTool::Text, {{0, 0}}, 3, ""), Box{-4, -4, 34, 32}},
        {"text counts characters", shape(DrawTool::Text, {{0, 0}}, 3, "中文"), Box{-4, -4, 48, 32}},
        {"pen", shape(DrawTool::Pen, {{0, 0}, {10, -5}, {4, 20}}, 2), Box{-6, -11, 16, 26}},
        {"arrow width 8", shape(DrawTool::Arrow, {{0, 0}, {10, 0}}, 8), Box{-8, -8, 18, 8}},
        {"no points", shape(DrawTool::Pen, {}), std::nullopt},
        {"select", shape(DrawTool::Select, {{0, 0}}), std::nullopt},
        {"eraser", shape(DrawTool::Eraser, {{0, 0}}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A shape without points, or with a tool that draws nothing, compares equal to an empty
        // optional and not to a box of size zero.
        EXPECT_EQ(shape_bounding_box(c.shape), c.box);
    }
}

TEST(DrawingGeometryTest, HitTest) {
    const DrawShape stroke = shape(DrawTool::Pen, {{0, 0}, {100, 0}}, 2);
    // The reach is the tolerance plus half the width, 8 + 2 / 2 = 9, and the limit itself still
    // counts as a hit.
    EXPECT_TRUE(is_point_near_shape(stroke, {50, 9}, kSelectTolerance));
    EXPECT_FALSE(is_point_near_shape(stroke, {50, 9.5f}, kSelectTolerance));
    // The distance is taken to the segment and not to the endless line through it, so past the end
    // it is measured from the end point.
    EXPECT_TRUE(is_point_near_shape(stroke, {-9, 0}, kSelectTolerance));  // past the end
    EXPECT_FALSE(is_point_near_shape(stroke, {-9.5f, 0}, kSelectTolerance));

    const DrawShape big = shape(DrawTool::Rect, {{0, 0}, {500, 400}});
    // Rectangles are hit anywhere in their padded box, not just on the outline. The box ends at
    // 500 + 6 = 506, and the tolerance is not added to it.
    EXPECT_TRUE(is_point_near_shape(big, {250, 200}, kSelectTolerance));  // far inside
    EXPECT_TRUE(is_point_near_shape(big, {506, 406}, kSelectTolerance));  // box edge
    EXPECT_FALSE(is_point_near_shape(big, {506.5f, 200}, kSelectTolerance));

    // Both ends coincide, so the segment has no direction to measure along and the distance is the
    // one to the point: 19 - 10 = 9.
    const DrawShape dot = shape(DrawTool::Line, {{10, 10}, {10, 10}}, 2);
    EXPECT_TRUE(is_point_near_shape(dot, {19, 10}, kSelectTolerance));
    EXPECT_FALSE(is_point_near_shape(dot, {19.5f, 10}, kSelectTolerance));
    // A single point of width 0 is hit by the tolerance alone, here at exactly 8.
    EXPECT_TRUE(is_point_near_shape(shape(DrawTool::Pen, {{5, 5}}, 0), {5, 13}, 8));
    EXPECT_FALSE(is_point_near_shape(shape(DrawTool::Pen, {}), {0, 0}, 8));
    EXPECT_FALSE(is_point_near_shape(shape(DrawTool::Select, {{0, 0}}), {0, 0}, 8));
    EXPECT_FALSE(is_point_near_shape(shape(DrawTool::Eraser, {{0, 0}}), {0, 0}, 8));
}

TEST(DrawingGeometryTest, TopmostHitAndEraserTakeTheLaterShape) {
    DrawingDocument doc;
    doc.shapes.push_back(shape(DrawTool::Rect, {{0, 0}, {100, 100}}));
    doc.shapes.push_back(shape(DrawTool::Circle, {{20, 20}, {80, 80}}));
    doc.shapes.push_back(shape(DrawTool::Pen, {{500, 500}, {600, 500}}));
    // Both the rectangle and the circle contain (50, 50); the later shape is drawn over the
    // earlier one and wins.
    EXPECT_EQ(topmost_shape_near(doc, {50, 50}, kSelectTolerance), 1u);
    // The padded box of the circle starts at 20 - 6 = 14, so only the rectangle is left to hit.
    EXPECT_EQ(topmost_shape_near(doc, {5, 5}, kSelectTolerance), 0u);
    EXPECT_EQ(topmost_shape_near(doc, {300, 300}, kSelectTolerance), std::nullopt);

    // One call takes out at most one shape and hands it back, which lets the caller keep it for a
    // redo. The rectangle is in reach as well and stays.
    auto erased = erase_shapes_near(doc, {50, 50}, kEraserRadius);
    ASSERT_TRUE(erased.has_value());
    EXPECT_EQ(erased->tool, DrawTool::Circle);
    ASSERT_EQ(doc.shapes.size(), 2u);
    EXPECT_EQ(doc.shapes[0].tool, DrawTool::Rect);
    EXPECT_EQ(doc.shapes[1].tool, DrawTool::Pen);
    // The cache followed the removal.
    EXPECT_EQ(topmost_shape_near(doc, {550, 501}, kSelectTolerance), 1u);
    // A miss returns nothing and leaves the document as it was.
    EXPECT_EQ(erase_shapes_near(doc, {300, 300}, kEraserRadius), std::nullopt);
    EXPECT_EQ(doc.shapes.size(), 2u);
}

TEST(DrawingGeometryTest, EraserReach) {
    struct Case {
        std::string_view name;
        DrawShape shape;
        Point p;
        bool erased;
    };
    // Limits and values just past them come in pairs. The eraser radius is 16, so a pen stroke of
    // width 4 is reached at 16 + 2 = 18, and the right edge of the text box at 34 + 17.5 = 51.5.
    const Case cases[] = {
        // Rectangles reach radius + width / 2 = 17.5 beyond their corners' span.
        {"rect inside", shape(DrawTool::Rect, {{0, 0}, {10, 10}}), {5, 5}, true},
        {"rect reach", shape(DrawTool::Rect, {{0, 0}, {10, 10}}), {27.5f, 5}, true},
        {"rect beyond", shape(DrawTool::Rect, {{0, 0}, {10, 10}}), {28, 5}, false},
        {"pen reach", shape(DrawTool::Pen, {{0, 0}, {10, 0}}, 4), {5, 18}, true},
        {"pen beyond", shape(DrawTool::Pen, {{0, 0}, {10, 0}}, 4), {5, 18.5f}, false},
        // Text: box (-4, -4, 34, 32) widened by 17.5.
        {"text reach", shape(DrawTool::Text, {{0, 0}}, 3, ""), {51.5f, 0}, true},
        {"text beyond", shape(DrawTool::Text, {{0, 0}}, 3, ""), {52, 0}, false},
        {"no points", shape(DrawTool::Rect, {}), {0, 0}, false},
        {"select shape", shape(DrawTool::Select, {{0, 0}}), {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingDocument doc;
        doc.shapes.push_back(c.shape);
        // The test for one shape and the search through a document must agree, since the search
        // relies on boxes to skip shapes.
        EXPECT_EQ(eraser_reaches_shape(c.shape, c.p, kEraserRadius), c.erased);
        EXPECT_EQ(erase_shapes_near(doc, c.p, kEraserRadius).has_value(), c.erased);
        EXPECT_EQ(doc.shapes.size(), c.erased ? 0u : 1u);
    }
}

// Skipping shapes by their cached boxes never changes an answer.
TEST(DrawingGeometryTest, PrunedSearchesMatchTestingEveryShape) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(0.0f, 400.0f);
    std::uniform_real_distribution<float> step(-30.0f, 30.0f);
    DrawingDocument doc;
    for (int s = 0; s < 300; ++s) {
        DrawShape sh;
        // Covers tools that draw nothing as well; those shapes have no box and must be passed over
        // by both searches.
        sh.tool = static_cast<DrawTool>(rng() % 8);
        Point p{coord(rng), coord(rng)};
        // The bound is drawn again at each check, so a shape gets between 1 and 6 points and is
        // never without one.
        for (unsigned i = 0; i < 1 + rng() % 6; ++i) {
            sh.points.push_back(p);
            p = {p.x + step(rng), p.y + step(rng)};
        }
        sh.stroke_width = static_cast<float>(rng() % 20);
        // Text is given to about half the shapes whatever their tool, with lengths from 0 to 7, so
        // the empty label comes up too.
        if (rng() % 2) sh.text = std::string(rng() % 8, 'x');
        doc.shapes.push_back(sh);
    }
    for (int probe = 0; probe < 2000; ++probe) {
        Point p{coord(rng), coord(rng)};
        std::optional<size_t> expected;
        // Counts down from the last shape to index 0. The decrement sits in the condition because
        // an unsigned index cannot go below zero to end the loop.
        for (size_t i = doc.shapes.size(); i-- > 0;) {
            if (is_point_near_shape(doc.shapes[i], p, kSelectTolerance)) {
                expected = i;
                break;
            }
        }
        ASSERT_EQ(topmost_shape_near(doc, p, kSelectTolerance), expected);
    }
    // Erasing at random points removes what testing every shape would.
    for (int probe = 0; probe < 300; ++probe) {
        Point p{coord(rng), coord(rng)};
        // The copy keeps the state before the erase, from which the expected result is built
        // below.
        DrawingDocument unpruned = doc;
        std::optional<size_t> expected;
        // The second condition stops the scan at the topmost shape in reach, because an erase
        // removes only one.
        for (size_t i = doc.shapes.size(); i-- > 0 && !expected;) {
            if (eraser_reaches_shape(doc.shapes[i], p, kEraserRadius)) expected = i;
        }
        auto removed = erase_shapes_near(doc, p, kEraserRadius);
        ASSERT_EQ(removed.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(*removed, unpruned.shapes[*expected]);
            unpruned.shapes.erase(unpruned.shapes.begin() + static_cast<long>(*expected));
        }
        // The document is carried over to the next probe, so later searches run on boxes that have
        // been through many removals.
        ASSERT_EQ(doc, unpruned);
    }
}

TEST(DrawingGeometryTest, MovedShapeIsFoundAfterMarkChanged) {
    DrawingDocument doc;
    doc.shapes.push_back(shape(DrawTool::Rect, {{0, 0}, {10, 10}}));
    // This first search makes the boxes, so there is something out of date once the points are
    // moved.
    EXPECT_EQ(topmost_shape_near(doc, {5, 5}, kSelectTolerance), 0u);
    for (Point& p : doc.shapes[0].points) p = {p.x + 200, p.y + 200};
    // Points changed in place cannot be noticed by the document. Without this call the rectangle
    // would still be looked for at its old position.
    doc.mark_changed();
    EXPECT_EQ(topmost_shape_near(doc, {205, 205}, kSelectTolerance), 0u);
    EXPECT_EQ(topmost_shape_near(doc, {5, 5}, kSelectTolerance), std::nullopt);
    // Appended shapes are noticed without a call.
    doc.shapes.push_back(shape(DrawTool::Rect, {{0, 0}, {10, 10}}));
    EXPECT_EQ(topmost_shape_near(doc, {5, 5}, kSelectTolerance), 1u);
}

TEST(DrawingGeometryTest, AShapeMarkedAloneKeepsTheOtherBoxesAndIsNamedAsTheChange) {
    DrawingDocument doc;
    for (int i = 0; i < 3; ++i) {
        const float x = static_cast<float>(i) * 100.0f;
        doc.shapes.push_back(shape(DrawTool::Rect, {{x, 0}, {x + 10, 10}}));
    }
    EXPECT_EQ(topmost_shape_near(doc, {5, 5}, kSelectTolerance), 0u);  // boxes made
    const uint64_t before = doc.version();
    EXPECT_EQ(doc.changed_shape_since(before), std::nullopt);  // nothing changed
    // Only the middle rectangle moves, from y = 0 to y = 300, so the boxes of the other two can be
    // kept.
    for (Point& p : doc.shapes[1].points) p = {p.x, p.y + 300};
    doc.mark_shape_changed(1);
    EXPECT_EQ(doc.changed_shape_since(before), 1u);
    // Asked from the current version there has been no change, so the index given above is not
    // repeated.
    EXPECT_EQ(doc.changed_shape_since(doc.version()), std::nullopt);
    // The cached boxes are those made afresh.
    std::vector<std::optional<Box>> fresh;
    for (const DrawShape& s : doc.shapes) fresh.push_back(shape_bounding_box(s));
    // The boxes come as a view into the document, so they are copied into a vector to be compared
    // with the fresh ones.
    const auto boxes = doc.shape_boxes();
    EXPECT_EQ(std::vector<std::optional<Box>>(boxes.begin(), boxes.end()), fresh);
    EXPECT_EQ(topmost_shape_near(doc, {105, 305}, kSelectTolerance), 1u);
    EXPECT_EQ(topmost_shape_near(doc, {105, 5}, kSelectTolerance), std::nullopt);
    // Two changes, or a change of another kind, name no single shape.
    doc.mark_shape_changed(2);
    // Since `before` both shape 1 and shape 2 have changed, and a caller that redraws a single
    // shape would miss one of them.
    EXPECT_EQ(doc.changed_shape_since(before), std::nullopt);
    const uint64_t later = doc.version();
    (void)doc.remove_shape(0);
    // A removal shifts the indices of the shapes behind it, so no single index could describe it.
    EXPECT_EQ(doc.changed_shape_since(later), std::nullopt);
    const uint64_t removed = doc.version();
    doc.mark_shape_changed(7);  // out of range: a change of the whole drawing
    EXPECT_EQ(doc.changed_shape_since(removed), std::nullopt);
    // Even an index that fits no shape moves the version on by one, so nobody goes on using
    // results from before the call.
    EXPECT_EQ(doc.version(), removed + 1);
}

TEST(DrawingGeometryTest, ShiftConstraints) {
    // The longer side sets the size and each axis keeps its own sign, so the square grows towards
    // the pointer.
    EXPECT_EQ(square_constraint({0, 0}, {30, -10}), (Point{30, -30}));
    EXPECT_EQ(square_constraint({5, 5}, {5, 5}), (Point{5, 5}));
    EXPECT_EQ(square_constraint({0, 0}, {0, -7}), (Point{7, -7}));  // zero counts as positive
    EXPECT_EQ(square_constraint({0, 0}, {-4, 2}), (Point{-4, 4}));

    // (10, 9) lies at about 42 degrees and snaps to 45. The length sqrt(181) = 13.45 is kept,
    // which gives 13.45 * 0.7071 = 9.51 on each axis.
    Point snapped = angle_constraint({0, 0}, {10, 9});
    EXPECT_NEAR(snapped.x, 9.51f, 0.01f);
    EXPECT_NEAR(snapped.y, 9.51f, 0.01f);
    // The offset (10, 2) is at about 11 degrees and snaps to the horizontal. Its whole length
    // sqrt(104) is laid off from the start, so x ends a little beyond 11.
    Point flat = angle_constraint({1, 1}, {11, 3});
    EXPECT_NEAR(flat.x, 1 + std::sqrt(104.0f), 1e-4f);
    EXPECT_NEAR(flat.y, 1, 1e-4f);
    // The same holds for negative offsets: (-1, -10) is nearest to the vertical and keeps its
    // direction towards negative y.
    Point up = angle_constraint({0, 0}, {-1, -10});
    EXPECT_NEAR(up.x, 0, 1e-4f);
    EXPECT_NEAR(up.y, -std::sqrt(101.0f), 1e-4f);
}

TEST(DrawingGeometryTest, MappingAndPenSampling) {
    BoardView view{.surface_origin = {100, 50}, .pan = {20, -10}, .zoom = 2.0f};
    // Origin and pan are added after the zoom: 100 + 20 + 10 * 2 = 140 and 50 - 10 + 10 * 2 = 60.
    // The next line takes the same point back.
    EXPECT_EQ(drawing_to_window({10, 10}, view), (Point{140, 60}));
    EXPECT_EQ(window_to_drawing({140, 60}, view), (Point{10, 10}));
    BoardView tiny{.zoom = 0.01f};
    // Without the floor, 10 / 0.01 would give 1000; the zoom is taken as 0.1 instead, and 10 / 0.1
    // = 100.
    EXPECT_EQ(window_to_drawing({10, 10}, tiny), (Point{100, 100}));  // zoom floor 0.1

    // A distance of exactly 2 is enough. The diagonal (1.4, 1.4) is about 1.98 long and falls
    // short, so it is the true distance that counts and not the sum of the axes.
    EXPECT_TRUE(pen_takes_point({0, 0}, {2, 0}));
    EXPECT_FALSE(pen_takes_point({0, 0}, {1.4f, 1.4f}));
}

}  // namespace
}  // namespace drawing_geometry_test
