/*
 * Checks how a connector is laid out between two cards: which sides it leaves and enters, its
 * curve or right-angled route, the badge on it, its arrowhead and its dashes. Expected values are
 * absolute canvas coordinates worked out from small cards placed by card(). The later tests cover
 * card titles and the two lookups from card id to card, where the first card with a repeated id
 * counts. Tests share only the helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ombrix/canvas/card_index.hpp"
#include "ombrix/canvas/connector_ends.hpp"
#include "ombrix/canvas/connector_geometry.hpp"

namespace connector_geometry_test {

using namespace ombrix::canvas;

namespace {

// With the default size the centre lies at (x + 50, y + 25), so a card at the origin has side
// midpoints (100, 25), (50, 50), (0, 25) and (50, 0), the start points used below.
CanvasNode card(float x, float y, float w = 100.0f, float h = 50.0f) {
    return {.id = "c", .type = "text", .x = x, .y = y, .width = w, .height = h};
}

void expect_near(Point actual, Point expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

}  // namespace

// The larger centre distance picks the axis, and a tie goes sideways. The expected control points
// lie 0.45 of that distance from their ends: 300 apart gives 135, so 100 + 135 = 235. Short
// distances use a minimum, 56 sideways and 48 vertically: "touching" would give 45 and gets 56,
// "vertical minimum" would give 27 and gets 48.
TEST(ConnectorGeometryTest, CurvePoints) {
    struct Case {
        const char* name;
        CanvasNode to;
        CurvePoints expected;
    } cases[] = {
        {"far right", card(300, 0), {{100, 25}, {235, 25}, {165, 25}, {300, 25}}},
        {"near right", card(200, 0), {{100, 25}, {190, 25}, {110, 25}, {200, 25}}},
        {"touching", card(100, 0), {{100, 25}, {156, 25}, {44, 25}, {100, 25}}},
        {"below", card(0, 200), {{50, 50}, {50, 140}, {50, 110}, {50, 200}}},
        {"above", card(0, -200), {{50, 0}, {50, -90}, {50, -60}, {50, -150}}},
        {"left", card(-300, 0), {{0, 25}, {-135, 25}, {-65, 25}, {-200, 25}}},
        {"diagonal tie is sideways",
         card(200, 200),
         {{100, 25}, {190, 25}, {110, 225}, {200, 225}}},
        {"vertical minimum", card(0, 60), {{50, 50}, {50, 98}, {50, 12}, {50, 60}}},
    };
    for (const auto& c : cases) {
        auto curve = edge_curve_points(card(0, 0), c.to);
        expect_near(curve.start, c.expected.start, std::string(c.name) + " start");
        expect_near(curve.control1, c.expected.control1, std::string(c.name) + " control1");
        expect_near(curve.control2, c.expected.control2, std::string(c.name) + " control2");
        expect_near(curve.end, c.expected.end, std::string(c.name) + " end");
    }
    CanvasEdge curved;
    // The badge sits at the curve's halfway parameter: x = (100 + 3 * 235 + 3 * 165 + 300) / 8 =
    // 200.
    expect_near(edge_label_point(curved, card(0, 0), card(300, 0)), {200, 25}, "badge midpoint");
    expect_near(bezier_point(edge_curve_points(card(0, 0), card(300, 0)), 1.0f), {300, 25}, "B(1)");
}

TEST(ConnectorGeometryTest, OrthogonalRoutesAndMidpoints) {
    // Both bends share the x halfway between the ends, (100 + 300) / 2 = 200, and the badge goes
    // to the middle of the segment between them.
    auto route = edge_orthogonal_points(card(0, 0), card(300, 100));
    EXPECT_EQ(route, (std::array<Point, 4>{{{100, 25}, {200, 25}, {200, 125}, {300, 125}}}));
    EXPECT_EQ(orthogonal_midpoint(route), (Point{200, 75}));
    auto vertical = edge_orthogonal_points(card(0, 0), card(0, -200));
    // With the cards in one column the two bends fall on the same point, but the route still has
    // four points.
    EXPECT_EQ(vertical, (std::array<Point, 4>{{{50, 0}, {50, -75}, {50, -75}, {50, -150}}}));
    // The centres differ by 10 in x only, so the route still goes from right side to left side and
    // runs backwards, from 100 to 10.
    auto overlapping = edge_orthogonal_points(card(0, 0), card(10, 0));
    EXPECT_EQ(overlapping[0], (Point{100, 25}));
    EXPECT_EQ(overlapping[3], (Point{10, 25}));

    // No points give the origin, and up to three points give the middle between first and last.
    // From four on it is the middle of the second and third points, not half the path's length:
    // the five-point case gives (10, 10).
    struct MidCase {
        std::vector<Point> points;
        Point expected;
    } mids[] = {
        {{}, {0, 0}},
        {{{3, 4}}, {3, 4}},
        {{{0, 0}, {10, 20}}, {5, 10}},
        {{{0, 0}, {99, 99}, {10, 20}}, {5, 10}},
        {{{0, 0}, {10, 0}, {10, 20}, {30, 20}, {40, 40}}, {10, 10}},
    };
    for (const auto& m : mids) EXPECT_EQ(orthogonal_midpoint(m.points), m.expected);

    CanvasEdge orthogonal{.routing = "orthogonal"};
    EXPECT_EQ(edge_label_point(orthogonal, card(0, 0), card(300, 100)), (Point{200, 75}));
    // Routing names match by exact case; another spelling falls back to the curve.
    CanvasEdge capital{.routing = "Orthogonal"};
    EXPECT_EQ(edge_route(capital), EdgeRoute::Curve);
}

TEST(ConnectorGeometryTest, ShapePolygons) {
    // The slant is 16 on a card 100 wide, but 36 rather than 48 on one 300 wide, so it does not
    // keep growing in proportion to the width.
    auto wide = flowchart_shape_polygon("parallelogram", 0, 0, 300, 100);
    EXPECT_EQ(wide[0], (Point{36, 0}));
    EXPECT_EQ(wide[2], (Point{264, 100}));
    auto narrow = flowchart_shape_polygon("parallelogram", 0, 0, 100, 50);
    EXPECT_NEAR(narrow[0].x, 16.0f, 1e-4);
    EXPECT_EQ(flowchart_shape_polygon("diamond", 10, 20, 100, 50),
              (std::array<Point, 4>{{{60, 20}, {110, 45}, {60, 70}, {10, 45}}}));
    // A shape name without a polygon of its own gives the card's rectangle, clockwise from the top
    // left.
    EXPECT_EQ(flowchart_shape_polygon("hexagon", 1, 2, 3, 4),
              (std::array<Point, 4>{{{1, 2}, {4, 2}, {4, 6}, {1, 6}}}));
}

TEST(ConnectorGeometryTest, ArrowheadsAndDashes) {
    // The second argument is the tip. The wings end 9 back along the line and 4.95 to each side,
    // so each is sqrt(81 + 24.5) = 10.27 long.
    auto wings = arrowhead_wings({0, 0}, {100, 0});
    expect_near(wings[0], {91, -4.95f}, "upper wing");
    expect_near(wings[1], {91, 4.95f}, "lower wing");
    float wing_length = std::hypot(100 - wings[0].x, wings[0].y);
    EXPECT_NEAR(wing_length, 10.27f, 0.01f);
    // A line without length has no direction; the wings must fall on the point instead of becoming
    // NaN.
    auto degenerate = arrowhead_wings({5, 5}, {5, 5});
    expect_near(degenerate[0], {5, 5}, "zero-length line");

    // The length is split into equal periods and each dash fills the first half of its period: 35
    // makes two periods of 17.5, so the first dash ends at 8.75. Even a line of length 0 gives one
    // piece, so pieces[0] exists.
    struct DashCase {
        float length;
        size_t dashes;
        float first_end;
    } dashes[] = {{35, 2, 8.75f}, {12, 1, 6}, {0, 1, 0}, {100, 5, 10}};
    for (const auto& d : dashes) {
        auto pieces = dashed_segment_pieces({0, 0}, {d.length, 0});
        ASSERT_EQ(pieces.size(), d.dashes) << d.length;
        EXPECT_NEAR(pieces[0].to.x, d.first_end, 1e-4) << d.length;
        EXPECT_EQ(pieces[0].from, (Point{0, 0}));
    }

    auto curve = edge_curve_points(card(0, 0), card(300, 0));
    // The curve is cut into 22 parameter steps and every second one is drawn: chord i runs from
    // 2i/22 to (2i + 1)/22. The last step is a gap, so the final chord stops short of the curve's
    // end.
    auto chords = dashed_curve_chords(curve);
    expect_near(chords[0].from, curve.start, "first chord starts at the start");
    expect_near(chords[10].to, bezier_point(curve, 21.0f / 22.0f), "last chord");
    expect_near(chords[5].from, bezier_point(curve, 10.0f / 22.0f), "sixth chord");
}

TEST(ConnectorGeometryTest, BadgeContentAndArrowModes) {
    // A label of spaces alone counts as no label and leaves the arrow's sign, while a real label
    // keeps its outer spaces. An unknown arrow value reads as forward.
    struct Case {
        CanvasEdge edge;
        const char* text;
        bool is_label;
    } cases[] = {
        {{}, "›", false},
        {{.label = "   "}, "›", false},
        {{.label = " a "}, " a ", true},
        {{.arrow = "both"}, "↔", false},
        {{.arrow = "none"}, "•", false},
        {{.arrow = "sideways"}, "›", false},
    };
    for (const auto& c : cases) {
        auto content = edge_badge_content(c.edge);
        EXPECT_EQ(content.text, c.text);
        EXPECT_EQ(content.is_label, c.is_label);
    }
    EXPECT_EQ(arrow_mode(CanvasEdge{.arrow = "Both"}), ArrowMode::Forward);
}

TEST(ConnectorGeometryTest, ShortTitles) {
    // The short title, and the same as the panels show it.
    struct Case {
        CanvasNode card;
        // The first line, without leading # marks, cut to 18 characters rather than bytes. The
        // marks go before the spaces are trimmed, so " # x" keeps its #. When nothing is left, the
        // card's id stands in.
        const char* title;
        // The ellipsis appears only if the first line itself was cut, not because more lines
        // follow. A space left at the cut is dropped before it.
        const char* shown;
    } cases[] = {
        {{.id = "f", .text = "x", .file = "## Project plan for the quarter\nmore"},
         "Project plan for t",
         "Project plan for t…"},
        {{.id = "hashes", .text = "###"}, "hashes", "hashes"},
        {{.id = "g", .text = "from text", .label = "Label"}, "Label", "Label"},
        {{.id = "empty-file", .text = "text", .file = ""}, "empty-file", "empty-file"},
        {{.id = "none"}, "none", "none"},
        {{.id = "crlf", .text = "## Title  \r\nbody"}, "Title", "Title"},
        {{.id = "space-first", .text = " # x"}, "# x", "# x"},
        {{.id = "cjk", .text = "一二三四五六七八九十一二三四五六七八九十"},
         "一二三四五六七八九十一二三四五六七八",
         "一二三四五六七八九十一二三四五六七八…"},
        {{.id = "eighteen", .text = "一二三四五六七八九十一二三四五六七八\nmore"},
         "一二三四五六七八九十一二三四五六七八",
         "一二三四五六七八九十一二三四五六七八"},
        {{.id = "cut-at-space", .text = "Quarterly planning notes"},
         "Quarterly planning",
         "Quarterly planning…"},
        {{.id = "space-at-cut", .text = "Quarterly plannin notes"},
         "Quarterly plannin ",
         "Quarterly plannin…"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(node_short_title(c.card), c.title) << c.card.id;
        EXPECT_EQ(node_shown_title(c.card), c.shown) << c.card.id;
    }
}

TEST(CardIndexTest, FirstCardWinsAndCopiesStayValid) {
    CanvasDocument doc;
    doc.nodes.push_back({.id = "a", .type = "text", .x = 1});
    doc.nodes.push_back({.id = "b", .type = "text"});
    doc.nodes.push_back({.id = "a", .type = "text", .x = 2});
    CardIndex index(doc.nodes);
    ASSERT_NE(index.find("a"), nullptr);
    EXPECT_EQ(index.find("a")->x, 1.0f);
    EXPECT_EQ(index.find("missing"), nullptr);
    // Changes the document after the index was built; the index must keep returning the old card,
    // and still find the erased one.
    doc.nodes.edit(0).x = 50.0f;
    doc.nodes.erase(1);
    EXPECT_EQ(index.find("a")->x, 1.0f) << "the index keeps the cards it was built from";
    EXPECT_NE(index.find("b"), nullptr);
}

// Ends are positions in the card list. "a" stands at 0 and 2 and resolves to 0; an id no card has
// gives kMissing, and one such end makes the connector incomplete.
TEST(ConnectorGeometryTest, ConnectorEndsFindTheFirstCardOfEachId) {
    CowList<CanvasNode> cards;
    for (const char* id : {"a", "b", "a", "c"})
        cards.push_back(CanvasNode{.id = id, .type = "text"});
    CowList<CanvasEdge> edges;
    edges.push_back(CanvasEdge{.id = "1", .from_node = "a", .to_node = "c"});
    edges.push_back(CanvasEdge{.id = "2", .from_node = "c", .to_node = "missing"});
    edges.push_back(CanvasEdge{.id = "3", .from_node = "", .to_node = "b"});
    ConnectorEnds ends(cards, edges);
    using E = ConnectorEnds::Ends;
    constexpr auto kNone = ConnectorEnds::kMissing;
    EXPECT_EQ(ends.ends(), (std::vector<E>{{0, 3}, {3, kNone}, {kNone, 1}}));
    EXPECT_TRUE(ends.ends()[0].complete());
    EXPECT_FALSE(ends.ends()[1].complete());
}
}  // namespace connector_geometry_test
