/*
 * Checks the conversion between drawings and canvas boards in both directions. The tests build a
 * small document in memory, convert it and compare the resulting nodes, edges or shapes, so the
 * expected numbers spell out the margin, the minimum size, the colours and the naming. Going to a
 * canvas, shapes are taken in drawing order, which decides both the numbering and the cards a line
 * can join. Going back, the cards come first and the connectors follow. The last test compares a
 * whole preset, serialised, with a stored file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/drawing/canvas_conversion.hpp"

namespace canvas_conversion_test {

namespace {

using namespace ombrix::drawing;
using ombrix::canvas::CanvasDocument;
using ombrix::canvas::CanvasEdge;
using ombrix::canvas::CanvasNode;

// A missing text stays distinct from an empty one, because the optional is passed through as it
// is. The default width of 3 goes with the margin of 6 that the expected cards have on each side.
DrawShape shape(DrawTool tool, std::vector<Point> points, float width = 3.0f,
                std::optional<std::string> text = std::nullopt) {
    return DrawShape{.tool = tool,
                     .points = std::move(points),
                     .color = 0xF38BA8,
                     .stroke_width = width,
                     .text = std::move(text)};
}

TEST(DrawingToCanvasTest, RectanglesJoinedByALine) {
    // The line runs from the centre of the first card, (50, 50), to the centre of the second,
    // (350, 50). The pen stroke lies within the first card, yet it makes neither a node nor an
    // edge.
    DrawingDocument doc({shape(DrawTool::Rect, {{0, 0}, {100, 100}}),
                         shape(DrawTool::Circle, {{300, 0}, {400, 100}}),
                         shape(DrawTool::Pen, {{0, 0}, {5, 5}, {9, 9}}),
                         shape(DrawTool::Line, {{50, 50}, {350, 50}})});
    CanvasDocument canvas = doc.to_canvas_document();
    ASSERT_EQ(canvas.nodes.size(), 2u);
    const CanvasNode& first = canvas.nodes[0];
    EXPECT_EQ(first.id, "draw-node-1");
    EXPECT_EQ(first.type, "text");
    EXPECT_EQ(first.text, "草图节点 #1");
    EXPECT_EQ(first.color, "5");
    EXPECT_EQ(first.shape, "rect");
    // The margin of 6 goes round the corners: x is 0 - 6 = -6 and the width is 100 + 2 * 6 = 112.
    EXPECT_EQ(first.x, -6.0f);
    EXPECT_EQ(first.y, -6.0f);
    EXPECT_EQ(first.width, 112.0f);
    EXPECT_EQ(first.height, 112.0f);
    EXPECT_FALSE(first.locked);
    EXPECT_FALSE(first.file.has_value());
    EXPECT_FALSE(first.label.has_value());
    EXPECT_FALSE(first.vector_paths.has_value());
    EXPECT_EQ(canvas.nodes[1].id, "draw-node-2");
    EXPECT_EQ(canvas.nodes[1].shape, "terminator");
    ASSERT_EQ(canvas.edges.size(), 1u);
    EXPECT_EQ(
        canvas.edges[0],
        (CanvasEdge{.id = "draw-edge-1", .from_node = "draw-node-1", .to_node = "draw-node-2"}));
}

TEST(DrawingToCanvasTest, ALineBeforeAnyCardMakesNoEdge) {
    // The geometry is that of the joined pair above, with the connector moved to the front. Ends
    // are matched against the cards made so far, so here there is nothing to join and later cards
    // do not bring the edge back.
    DrawingDocument doc({shape(DrawTool::Arrow, {{50, 50}, {350, 50}}),
                         shape(DrawTool::Rect, {{0, 0}, {100, 100}}),
                         shape(DrawTool::Rect, {{300, 0}, {400, 100}})});
    CanvasDocument canvas = doc.to_canvas_document();
    EXPECT_EQ(canvas.nodes.size(), 2u);
    EXPECT_EQ(canvas.edges.size(), 0u);
}

TEST(DrawingToCanvasTest, BothEndsNearOneCardMakeNoEdgeAndTiesPickTheEarlierCard) {
    // The first two cards coincide, so a point is equally near to both and only their order can
    // decide. The short line has both ends on the first card and would join it to itself, so it is
    // dropped and one edge remains.
    DrawingDocument doc({shape(DrawTool::Rect, {{0, 0}, {100, 100}}),
                         shape(DrawTool::Rect, {{0, 0}, {100, 100}}),
                         shape(DrawTool::Rect, {{1000, 0}, {1100, 100}}),
                         shape(DrawTool::Line, {{10, 10}, {20, 20}}),
                         shape(DrawTool::Line, {{50, 50}, {1050, 50}})});
    CanvasDocument canvas = doc.to_canvas_document();
    ASSERT_EQ(canvas.edges.size(), 1u);
    EXPECT_EQ(canvas.edges[0].from_node, "draw-node-1");
    EXPECT_EQ(canvas.edges[0].to_node, "draw-node-3");
}

TEST(DrawingToCanvasTest, SmallRectangleGrowsAndTextSharesTheCounter) {
    // The text and the rectangle take numbers 1 and 2 from one counter. The last two shapes have
    // no points, hence no place on the board, and are skipped, which leaves three nodes out of
    // five shapes.
    DrawingDocument doc(
        {shape(DrawTool::Text, {{7, 8}}, 3, "标题"), shape(DrawTool::Rect, {{10, 10}, {20, 20}}, 3),
         shape(DrawTool::Text, {{0, 0}}), shape(DrawTool::Text, {}), shape(DrawTool::Rect, {})});
    CanvasDocument canvas = doc.to_canvas_document();
    ASSERT_EQ(canvas.nodes.size(), 3u);
    const CanvasNode& text = canvas.nodes[0];
    EXPECT_EQ(text.id, "draw-node-1");
    EXPECT_EQ(text.text, "标题");
    EXPECT_EQ(text.color, "6");
    EXPECT_EQ(text.shape, "plain_text");
    // A text card sits exactly on its anchor, without the margin a rectangle gets, and has a fixed
    // size here.
    EXPECT_EQ(text.x, 7.0f);
    EXPECT_EQ(text.y, 8.0f);
    EXPECT_EQ(text.width, 160.0f);
    EXPECT_EQ(text.height, 60.0f);
    const CanvasNode& rect = canvas.nodes[1];
    EXPECT_EQ(rect.id, "draw-node-2");
    EXPECT_EQ(rect.text, "草图节点 #2");
    EXPECT_EQ(rect.x, 4.0f);
    EXPECT_EQ(rect.width, 60.0f);  // 22 after the margin, raised to 60
    // The height is 22 after the margin as well, but its minimum is 40.
    EXPECT_EQ(rect.height, 40.0f);
    EXPECT_FALSE(canvas.nodes[2].text.has_value());  // a text shape without text
}

TEST(CanvasToDrawingTest, CardsThenConnectors) {
    CanvasDocument canvas;
    // Text and label are both set, so the result shows that the text wins. The second card has
    // only a label, and there the label becomes the text of the shape.
    canvas.nodes.push_back(CanvasNode{.id = "a",
                                      .type = "text",
                                      .x = 0,
                                      .y = 0,
                                      .width = 100,
                                      .height = 50,
                                      .text = "first",
                                      .label = "ignored",
                                      .color = "3",
                                      .shape = "terminator"});
    canvas.nodes.push_back(CanvasNode{.id = "b",
                                      .type = "group",
                                      .x = 200,
                                      .y = 100,
                                      .width = 20,
                                      .height = 40,
                                      .label = "Group",
                                      .color = "#ff0000"});
    canvas.nodes.push_back(CanvasNode{
        .id = "c", .type = "text", .x = 5, .y = 6, .width = 1, .height = 2, .shape = "plain_text"});
    // A second card with the id "a", placed far away: it still becomes a shape, but a connector
    // naming "a" must not end at it.
    canvas.nodes.push_back(CanvasNode{.id = "a", .type = "text", .x = 900, .y = 900});
    canvas.edges.push_back(
        CanvasEdge{.id = "e1", .from_node = "a", .to_node = "b", .label = " 关联 "});
    canvas.edges.push_back(CanvasEdge{.id = "e2", .from_node = "b", .to_node = "gone"});
    canvas.edges.push_back(CanvasEdge{.id = "e3", .from_node = "c", .to_node = "b"});

    DrawingDocument doc = from_canvas_document(canvas);
    // Four cards plus two connectors, since the one leading to "gone" is dropped.
    ASSERT_EQ(doc.shapes.size(), 6u);
    EXPECT_EQ(doc.shapes[0], (DrawShape{.tool = DrawTool::Circle,
                                        .points = {{0, 0}, {100, 50}},
                                        .color = 0xf9e2af,
                                        .stroke_width = 3.0f,
                                        .text = "first"}));
    // The hex colour of the group is not carried over; it gets the same colour as the card that
    // has none.
    EXPECT_EQ(doc.shapes[1], (DrawShape{.tool = DrawTool::Rect,
                                        .points = {{200, 100}, {220, 140}},
                                        .color = 0x89b4fa,
                                        .stroke_width = 3.0f,
                                        .text = "Group"}));
    EXPECT_EQ(doc.shapes[2].tool, DrawTool::Text);
    EXPECT_FALSE(doc.shapes[2].text.has_value());
    EXPECT_EQ(doc.shapes[3].color, 0x89b4fa);  // no colour
    // The first card with an id wins; a connector to a missing card is left out.
    EXPECT_EQ(doc.shapes[4], (DrawShape{.tool = DrawTool::Arrow,
                                        .points = {{50, 25}, {210, 120}},
                                        .color = 0xcdd6f4,
                                        .stroke_width = 2.0f,
                                        .text = " 关联 "}));
    // Connectors run between card centres: 5 + 1 / 2 = 5.5 and 6 + 2 / 2 = 7 for "c", 200 + 20 / 2
    // = 210 and 100 + 40 / 2 = 120 for "b".
    EXPECT_EQ(doc.shapes[5].points, (std::vector<Point>{{5.5f, 7}, {210, 120}}));
    EXPECT_FALSE(doc.shapes[5].text.has_value());
}

TEST(CanvasToDrawingTest, EmptyBoardGivesEmptyDrawing) {
    EXPECT_TRUE(from_canvas_document(CanvasDocument{}).shapes.empty());
}

TEST(CanvasToDrawingTest, ArchitecturePresetMatchesGolden) {
    // Binary mode keeps line endings as stored, because the comparison below is byte for byte.
    std::ifstream in(std::filesystem::path(OMBRIX_TEST_DATA_DIR) / "preset1.draw",
                     std::ios::binary);
    std::string expected(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened reads as an empty string, so this stops with a clear failure
    // before the comparison.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(from_canvas_document(CanvasDocument::from_preset(1)).to_json_pretty(), expected);
}

}  // namespace
}  // namespace canvas_conversion_test
