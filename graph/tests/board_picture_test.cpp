/*
 * Checks the choice between three ways of painting a board: show a kept picture again, paint a new
 * picture, or paint straight to the screen. Each test builds a small board, takes a picture of it
 * with a margin around the visible area, changes the board, and asks what the next frame should
 * do. The picture remembers the view, pan, zoom, scale and time it was made with, so it has to be
 * built before the changes. Later tests check what the picture covers, how many labels it gets and
 * where it is placed after a pan.
 */
#include "ombrix/graph/board_picture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "placed_board.hpp"

namespace board_picture_test {

using namespace ombrix::graph;
using ombrix::graph::testing::board_with;
using ombrix::graph::testing::Placed;
using std::chrono::milliseconds;

namespace {

// The area's centre is (500, 350). A picture of it reaches 200 further left and right and 150
// further up and down, which is where the pan distances in the cases below come from.
constexpr BoardRect kArea{.x = 100, .y = 50, .width = 800, .height = 600};
constexpr PictureTime kStart{std::chrono::seconds(5)};

// Three notes: one in the middle, one in the bottom margin (outside the
// area, inside the picture) and one far outside both.
GraphBoard three_notes() {
    // At zoom 1, y = 400 from the centre is past the area's half height of 300 but inside the
    // picture's 450, and it stays inside with the pan of 12 used further down.
    return board_with({{"mid", 10, -20}, {"margin", 10, 400}, {"far", 5000, 0}},
                      {{"mid", "margin"}, {"margin", "far"}});
}

}  // namespace

TEST(BoardPicture, HowEachFrameIsPainted) {
    struct Case {
        const char* name;
        bool panning;
        // What changes after the picture was painted.
        BoardPoint pan_by;
        // The defaults describe a board on which nothing changed, so a case differs from them just
        // in what it tests.
        bool layout_moved = false;
        bool zoomed = false;
        float scale = 1.0f;
        BoardRect area = kArea;
        milliseconds later{0};
        BoardPaint expected;
    };
    // The margin is 200 wide and 150 high, so a pan of (190, -140) still fits, while 210 across or
    // 160 up does not. The two moved-layout cases at 100 ms and 200 ms put the refresh time
    // between those values. For the same change a panning board gets a new picture where a resting
    // one is painted straight.
    const std::vector<Case> cases = {
        {"unchanged, at rest", false, {}, false, false, 1, kArea, {}, BoardPaint::Kept},
        {"unchanged, panning", true, {}, false, false, 1, kArea, {}, BoardPaint::Kept},
        {"panned within the margin",
         true,
         {190, -140},
         false,
         false,
         1,
         kArea,
         {},
         BoardPaint::Kept},
        {"panned past the margin", true, {210, 0}, false, false, 1, kArea, {}, BoardPaint::Repaint},
        {"past the margin at rest",
         false,
         {0, -160},
         false,
         false,
         1,
         kArea,
         {},
         BoardPaint::Direct},
        {"layout moved while panning, soon after",
         true,
         {5, 5},
         true,
         false,
         1,
         kArea,
         milliseconds(100),
         BoardPaint::Kept},
        {"layout moved while panning, time up",
         true,
         {5, 5},
         true,
         false,
         1,
         kArea,
         milliseconds(200),
         BoardPaint::Repaint},
        {"layout moved at rest", false, {}, true, false, 1, kArea, {}, BoardPaint::Direct},
        {"zoomed while panning", true, {}, false, true, 1, kArea, {}, BoardPaint::Repaint},
        {"zoomed at rest", false, {}, false, true, 1, kArea, {}, BoardPaint::Direct},
        {"other scale", true, {}, false, false, 2, kArea, {}, BoardPaint::Repaint},
        {"area resized", true, {}, false, false, 1, {100, 50, 820, 600}, {}, BoardPaint::Repaint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphBoard board = three_notes();
        std::shared_ptr<const GraphBoardView> view = board.shared_view();
        // Painted before the board is touched, so that the changes below make it out of date.
        const BoardPicture kept = new_board_picture(board, view, kArea, 1.0f, kStart);
        board.panning = c.panning;
        board.pan = {board.pan.x + c.pan_by.x, board.pan.y + c.pan_by.y};
        if (c.layout_moved) board.layout_changed();
        if (c.zoomed) board.zoom *= 1.1f;
        // The view is asked for again here, because the one taken above belongs to the board
        // before its changes.
        EXPECT_EQ(choose_board_paint(board, board.shared_view(), &kept, c.area, c.scale,
                                     kStart + c.later),
                  c.expected);
    }
}

TEST(BoardPicture, WithoutAPictureAPanPaintsOneAndARestingBoardPaintsStraight) {
    GraphBoard board = three_notes();
    // A null picture means none has been painted yet. At rest there is no pan to prepare for, so
    // no picture is made.
    EXPECT_EQ(choose_board_paint(board, board.shared_view(), nullptr, kArea, 1, kStart),
              BoardPaint::Direct);
    board.panning = true;
    EXPECT_EQ(choose_board_paint(board, board.shared_view(), nullptr, kArea, 1, kStart),
              BoardPaint::Repaint);
}

TEST(BoardPicture, AnotherViewIsAdoptedLikeAMovedLayout) {
    GraphBoard board = three_notes();
    const BoardPicture kept = new_board_picture(board, board.shared_view(), kArea, 1, kStart);
    EXPECT_TRUE(picture_is_current(kept, board, board.shared_view()));
    board.hovered_node = "mid";  // another highlight: another view
    // The rest of the test depends on this: if the highlight did not give a new view, the kept
    // picture would still be current.
    ASSERT_NE(board.shared_view(), kept.view);
    EXPECT_FALSE(picture_is_current(kept, board, board.shared_view()));
    EXPECT_EQ(choose_board_paint(board, board.shared_view(), &kept, kArea, 1, kStart),
              BoardPaint::Direct);
    board.panning = true;
    // No time has passed since kStart, so a panning board goes on showing the outdated picture.
    EXPECT_EQ(choose_board_paint(board, board.shared_view(), &kept, kArea, 1, kStart),
              BoardPaint::Kept);
    // The limit is inclusive: an age of exactly kPictureRefresh already brings a new picture.
    EXPECT_EQ(
        choose_board_paint(board, board.shared_view(), &kept, kArea, 1, kStart + kPictureRefresh),
        BoardPaint::Repaint);
}

TEST(BoardPicture, ThePictureHoldsTheAreaAndItsMarginsInItsOwnCoordinates) {
    GraphBoard board = three_notes();
    board.pan = {-30, 12};
    std::shared_ptr<const GraphBoardView> view = board.shared_view();
    const BoardPicture picture = new_board_picture(board, view, kArea, 1, kStart);
    // A quarter of the area is added on each side: x = 100 - 200 = -100, y = 50 - 150 = -100,
    // width 800 + 2 * 200 = 1200 and height 600 + 2 * 150 = 900. The board's pan does not shift
    // this rectangle.
    EXPECT_EQ(picture.covers, (BoardRect{-100, -100, 1200, 900}));

    const BoardFrame in_area = plan_board_frame(board, *view, kArea);
    const BoardFrame in_picture = plan_picture_frame(board, picture);
    std::map<std::string, BoardPoint> at;
    // Frame nodes carry an index into the simulation's nodes, so the names have to be looked up
    // there.
    for (const FrameNode& n : in_picture.nodes) at[board.simulation.nodes()[n.index].id] = n.at;
    // The margin's node is in the picture, the far one is not.
    ASSERT_EQ(at.size(), 2u);
    ASSERT_TRUE(at.contains("margin"));
    // Each node where the window shows it, less the picture's origin.
    for (const auto& [name, p] : at) {
        const GraphNode2D* node = board.simulation.node(name);
        const BoardPoint screen = board.world_to_screen(kArea, {node->x, node->y});
        EXPECT_FLOAT_EQ(p.x, screen.x - picture.covers.x) << name;
        EXPECT_FLOAT_EQ(p.y, screen.y - picture.covers.y) << name;
    }
    ASSERT_EQ(in_area.nodes.size(), 1u);
    // The frame planned for the area is in window coordinates; taking away the picture's origin
    // must give the same point as the picture's own frame.
    EXPECT_FLOAT_EQ(in_area.nodes[0].at.x - picture.covers.x, at["mid"].x);
    // Both edges reach the picture; the one to the far node ends at its
    // right side (plus the edge margin).
    ASSERT_EQ(in_picture.plain_edges.size(), 2u);
    for (const FrameEdge& e : in_picture.plain_edges) {
        // 8 is the edge margin and 1e-3 leaves room for float rounding. Without clipping, the line
        // would run on towards x = 5000.
        EXPECT_LE(e.line.to.x, picture.covers.width + 8.0f + 1e-3f);
        EXPECT_GE(e.line.from.x, -1e-3f);
    }
    const BoardPoint origin = board.world_to_screen(kArea, {0, 0});
    // The expected point is where world (0, 0) falls inside the picture, not half of the picture's
    // size.
    EXPECT_EQ(picture_centre(picture),
              (BoardPoint{origin.x - picture.covers.x, origin.y - picture.covers.y}));
}

TEST(BoardPicture, TheLimitsGrowWithThePictureSoItIsAsCrowdedAsTheArea) {
    // A grid of notes far denser than the limits allow in the area.
    std::vector<Placed> placed;
    BoardEdges edges;
    for (int i = 0; i < 60 * 60; ++i) {
        std::string name = "n";
        name += std::to_string(i);
        // Sixty columns and sixty rows, 20 apart, running from -600 to 580 both ways. That fills
        // the picture's half size of 600 by 450, so its margins are as crowded as its middle.
        placed.push_back({name, static_cast<float>(i % 60 - 30) * 20.0f,
                          static_cast<float>(i / 60 - 30) * 20.0f});
    }
    GraphBoard board = board_with(placed, edges);
    std::shared_ptr<const GraphBoardView> view = board.shared_view();
    const BoardPicture picture = new_board_picture(board, view, kArea, 1, kStart);
    // Low limits, so that both frames have far more nodes than labels and the label count is set
    // by the limit.
    const BoardFrameLimits limits{.dense_nodes = 100, .label_zoom = 0.5f, .max_plain_labels = 40};
    const BoardFrame in_area = plan_board_frame(board, *view, kArea, limits);
    const BoardFrame in_picture = plan_picture_frame(board, picture, limits);
    auto labels = [](const BoardFrame& frame) {
        size_t n = 0;
        for (const FrameNode& node : frame.nodes) n += node.label == NodeLabel::Shown;
        return n;
    };
    EXPECT_EQ(labels(in_area), 40u);
    // The picture is 2.25 times the area: 90 labels, not the area's 40
    // spread thinner.
    EXPECT_EQ(labels(in_picture), 90u);
}

TEST(BoardPicture, ThePlaceFollowsThePanInWholeDevicePixels) {
    GraphBoard board = three_notes();
    board.pan = {4, 4};
    const BoardPicture at_one = new_board_picture(board, board.shared_view(), kArea, 1, kStart);
    EXPECT_EQ(picture_place(at_one, {4, 4}), at_one.covers);
    // The pan moved by (6.4, -6.6) since the picture was painted, which rounds to (6, -7) at scale
    // 1. The size stays as it was, so the picture is shifted and not stretched.
    EXPECT_EQ(picture_place(at_one, {10.4f, -2.6f}),
              (BoardRect{at_one.covers.x + 6, at_one.covers.y - 7, at_one.covers.width,
                         at_one.covers.height}));
    const BoardRect area{100.5f, 50, 801, 600};
    const BoardPicture at_two = new_board_picture(board, board.shared_view(), area, 2, kStart);
    // Whole device pixels in size, the area's centre in its middle.
    EXPECT_FLOAT_EQ(std::fmod(at_two.covers.width * 2, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(at_two.covers.x + at_two.covers.width / 2, area.x + area.width / 2);
    // At scale 2 a device pixel is half a unit: the pan moved by 0.3, which is 0.6 device pixels,
    // rounds to 1 and gives 0.5.
    const BoardRect moved = picture_place(at_two, {4.3f, 4});
    EXPECT_FLOAT_EQ(moved.x, at_two.covers.x + 0.5f);
    // An area off the pixel grid: the picture's corner still on it.
    const BoardPicture off_grid =
        new_board_picture(board, board.shared_view(), {100.25f, 50.5f, 800, 600}, 1, kStart);
    // The left edge 100.25 - 200 = -99.75 goes out to -100 and the right edge 1100.25 to 1101,
    // hence the width of 1201. Likewise -99.5 and 800.5 become -100 and 801.
    EXPECT_EQ(off_grid.covers, (BoardRect{-100, -100, 1201, 901}));
}

}  // namespace board_picture_test
