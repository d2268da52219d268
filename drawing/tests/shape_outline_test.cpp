/*
 * Checks the geometry that shapes are stroked from. for_each_outline hands each piece of a shape
 * to a callback as points plus a closed flag, and the helper here gathers the pieces in call order
 * so that tests can compare them. The wrapping of the background grid is tested separately.
 */
#include "ombrix/drawing/shape_outline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace shape_outline_test {

namespace {

using namespace ombrix::drawing;

struct Piece {
    std::vector<Point> points;
    bool closed = false;
};

std::vector<Piece> outline(DrawTool tool, std::vector<Point> points) {
    std::vector<Piece> pieces;
    for_each_outline(DrawShape{.tool = tool, .points = std::move(points)},
                     [&](std::span<const Point> p, bool closed) {
                         // The span is only a view, so its points are copied to outlive the
                         // callback.
                         pieces.push_back({{p.begin(), p.end()}, closed});
                     });
    return pieces;
}

void expect_near(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << "y " << a.y << " vs " << b.y;
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST(ShapeOutlineTest, EachToolsPieces) {
    auto pen = outline(DrawTool::Pen, {{0, 0}, {5, 5}, {9, 1}});
    ASSERT_EQ(pen.size(), 1u);
    EXPECT_EQ(pen[0].points.size(), 3u);
    EXPECT_FALSE(pen[0].closed);

    auto rect = outline(DrawTool::Rect, {{50, 30}, {10, 10}});
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_TRUE(rect[0].closed);
    // The corners start at the first point given and are not sorted, so a box dragged up and left
    // keeps that direction.
    EXPECT_EQ(rect[0].points, (std::vector<Point>{{50, 30}, {10, 30}, {10, 10}, {50, 10}}));

    auto line = outline(DrawTool::Line, {{1, 2}, {7, 7}, {3, 4}});
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].points, (std::vector<Point>{{1, 2}, {3, 4}})) << "first to last point";

    for (DrawTool none : {DrawTool::Text, DrawTool::Select, DrawTool::Eraser}) {
        EXPECT_TRUE(outline(none, {{0, 0}, {1, 1}}).empty());
    }
    EXPECT_TRUE(outline(DrawTool::Pen, {}).empty());
}

TEST(ShapeOutlineTest, EllipseHas32PointsAndRadiiOfAtLeastOne) {
    auto ring = outline(DrawTool::Circle, {{0, 0}, {40, 20}});
    ASSERT_EQ(ring.size(), 1u);
    ASSERT_EQ(ring[0].points.size(), 32u);
    EXPECT_TRUE(ring[0].closed);
    expect_near(ring[0].points[0], {40, 10});
    // The centre is (20, 10) and the radii are 20 and 10; 8 of 32 points make a quarter turn,
    // towards larger y.
    expect_near(ring[0].points[8], {20, 20});
    expect_near(ring[0].points[16], {0, 10});
    auto dot = outline(DrawTool::Circle, {{5, 5}, {5, 5}});
    expect_near(dot[0].points[0], {6, 5});
    expect_near(dot[0].points[8], {5, 6});
}

TEST(ShapeOutlineTest, ArrowBarbsAre14UnitsFromTheTip) {
    auto arrow = outline(DrawTool::Arrow, {{0, 0}, {100, 0}});
    ASSERT_EQ(arrow.size(), 2u);
    EXPECT_EQ(arrow[0].points, (std::vector<Point>{{0, 0}, {100, 0}}));
    ASSERT_EQ(arrow[1].points.size(), 3u);
    // The barbs form one piece with the tip in the middle, at 0.45 radians either side of the
    // shaft: about (87.39, -6.09) and (87.39, 6.09).
    expect_near(arrow[1].points[0], {100 - 14 * std::cos(0.45f), -14 * std::sin(0.45f)});
    EXPECT_EQ(arrow[1].points[1], (Point{100, 0}));
    expect_near(arrow[1].points[2], {100 - 14 * std::cos(0.45f), 14 * std::sin(0.45f)});
}

TEST(ShapeOutlineTest, GridAxisWrapsThePanIntoOneSpacing) {
    struct Case {
        float pan, zoom, offset, spacing;
    } cases[] = {
        {0, 1, 0, 24}, {30, 1, 6, 24}, {-30, 1, 18, 24}, {-30, 0.5f, 6, 12}, {5, 0.01f, 0.2f, 2.4f},
    };
    // Spacing is 24 × zoom, and the offset is never negative: -30 + 2 × 24 = 18. Zoom 0.01 counts
    // as 0.1: spacing 2.4, and 5 - 2 × 2.4 = 0.2.
    for (const auto& c : cases) {
        GridAxis axis = grid_axis(c.pan, c.zoom);
        EXPECT_NEAR(axis.offset, c.offset, 1e-4) << c.pan << " at " << c.zoom;
        EXPECT_FLOAT_EQ(axis.spacing, c.spacing);
    }
}

}  // namespace
}  // namespace shape_outline_test
