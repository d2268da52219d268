// CanvasDocument::to_svg: the board as an SVG picture in its dark colours.
// Groups first, then connectors, then the other cards, each card showing
// its one-line short title.
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/canvas/card_index.hpp"
#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/canvas/float_text.hpp"
#include "ombrix/canvas/xml_escape.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::canvas {

namespace {

constexpr std::string_view kSansFamily =
    "PingFang SC, Hiragino Sans GB, Microsoft YaHei, sans-serif";
constexpr std::string_view kMonoFamily = "Menlo, Consolas, monospace";
constexpr std::string_view kSerifFamily = "Georgia, Songti SC, serif";

using Sink = std::back_insert_iterator<std::string>;

std::string card_color(const CanvasNode& card) {
    return hex_color(code_color(card.color));
}

std::string edge_color(const CanvasEdge& edge) {
    return hex_color(connector_color(edge.color));
}

// "x,y x,y …" with one decimal each.
template <typename Points>
void write_points(Sink sink, const Points& points) {
    // Passing the sink by value is fine: copies of a back inserter append to the same string. The
    // template lets the callers hand over any range of points, be it a vector or what the geometry
    // functions return.
    bool first = true;
    for (const WidePoint& p : points) {
        fmt::format_to(sink, "{}{},{}", first ? "" : " ", Fixed{p.x}, Fixed{p.y});
        first = false;
    }
}

void write_group(Sink sink, const CanvasNode& group) {
    std::string color = card_color(group);
    fmt::format_to(sink,
                   "  <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"10\" "
                   "fill=\"#1e1e2e\" fill-opacity=\"0.42\" stroke=\"{}\" stroke-width=\"2\" />\n",
                   Fixed{group.x}, Fixed{group.y}, Fixed{group.width}, Fixed{group.height}, color);
    fmt::format_to(sink,
                   "  <text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"13\" "
                   "font-family=\"{}\">{}</text>\n",
                   Fixed{group.x + 12.0}, Fixed{group.y + 22.0}, color, kSansFamily,
                   xml_escape(node_short_title(group)));
}

// Both cards must exist; to_svg looks them up first. The route decides between a polyline and a
// cubic curve, and the label is placed by its own geometry call.
void write_edge(Sink sink, const CanvasEdge& edge, const CanvasNode& from, const CanvasNode& to) {
    std::string color = edge_color(edge);
    // Brings its own leading space, because it is written straight after the closing quote of the
    // attribute before it.
    std::string_view dash = edge.dashed ? " stroke-dasharray=\"7 5\"" : "";
    if (edge_route(edge) == EdgeRoute::Orthogonal) {
        auto route = edge_orthogonal_points_wide(from, to);
        fmt::format_to(sink, "  <polyline points=\"");
        write_points(sink, route);
        fmt::format_to(sink, "\" fill=\"none\" stroke=\"{}\" stroke-width=\"2.2\"{} />\n", color,
                       dash);
    } else {
        auto c = edge_curve_points_wide(from, to);
        fmt::format_to(sink,
                       "  <path d=\"M {} {} C {} {}, {} {}, {} {}\" "
                       "fill=\"none\" stroke=\"{}\" stroke-width=\"2.2\"{} />\n",
                       Fixed{c.start.x}, Fixed{c.start.y}, Fixed{c.control1.x}, Fixed{c.control1.y},
                       Fixed{c.control2.x}, Fixed{c.control2.y}, Fixed{c.end.x}, Fixed{c.end.y},
                       color, dash);
    }
    std::string_view label = edge.label ? core::trim(*edge.label) : std::string_view();
    if (label.empty()) return;
    WidePoint at = edge_label_point_wide(edge, from, to);
    fmt::format_to(sink,
                   "  <text x=\"{}\" y=\"{}\" text-anchor=\"middle\" fill=\"#f9e2af\" "
                   "font-size=\"12\" font-family=\"{}\">{}</text>\n",
                   Fixed{at.x}, Fixed{at.y - 6.0}, kSansFamily, xml_escape(label));
}

// Requires vector_paths to be set, which to_svg checks. The colour passed in is the card's own and
// serves paths that have no stroke.
void write_vector_paths(Sink sink, const CanvasNode& card, const std::string& color) {
    std::vector<WidePoint> points;
    for (const CanvasVectorPath& path : *card.vector_paths) {
        // A single point gives no line to draw.
        if (path.points.size() < 2) continue;
        // One buffer serves all paths, so it has to be emptied for each.
        points.clear();
        for (const Point& p : path.points) {
            // Path points are fractions of the card's size: with the card at x 100 and 200 wide,
            // 0.25 lands at 150. Resizing the card therefore scales the drawing with it.
            points.push_back({double(card.x) + double(p.x) * card.width,
                              double(card.y) + double(p.y) * card.height});
        }
        // Colours stored in the path go through the adapt functions before they are written; the
        // card's colour is used as it is.
        std::string stroke = path.stroke ? hex_color(adapt_vector_stroke(*path.stroke)) : color;
        if (path.closed) {
            std::string fill = path.fill ? hex_color(adapt_vector_fill(*path.fill)) : "#1e1e2e";
            fmt::format_to(sink, "  <polygon points=\"");
            write_points(sink, points);
            fmt::format_to(sink,
                           "\" fill=\"{}\" fill-opacity=\"0.85\" stroke=\"{}\" "
                           "stroke-width=\"1.8\" />\n",
                           fill, stroke);
        } else {
            fmt::format_to(sink, "  <polyline points=\"");
            write_points(sink, points);
            fmt::format_to(sink, "\" fill=\"none\" stroke=\"{}\" stroke-width=\"1.8\" />\n",
                           stroke);
        }
    }
}

// Draws the outline under the title. Only text cards have their shape looked at, so other types
// get the plain rounded rectangle whatever shape they carry.
void write_body(Sink sink, const CanvasNode& card, const std::string& color) {
    std::string_view shape = card.type == "text" ? card.shape_kind() : "rect";
    // Such a card is its text alone, which write_card_text adds.
    if (shape == "plain_text") return;
    if (shape == "diamond" || shape == "parallelogram") {
        fmt::format_to(sink, "  <polygon points=\"");
        write_points(sink,
                     flowchart_shape_polygon_wide(shape, card.x, card.y, card.width, card.height));
        fmt::format_to(sink, "\" fill=\"#1e1e2e\" stroke=\"{}\" stroke-width=\"2\" />\n", color);
        return;
    }
    if (shape == "terminator") {
        fmt::format_to(sink,
                       "  <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
                       "rx=\"{}\" fill=\"#1e1e2e\" stroke=\"{}\" stroke-width=\"2\" />\n",
                       Fixed{card.x}, Fixed{card.y}, Fixed{card.width}, Fixed{card.height},
                       Fixed{card.height * 0.5}, color);
        return;
    }
    // All shapes not handled above end here, unknown ones included, and differ only in the corner
    // radius.
    std::string_view rx = shape == "subroutine" ? "8" : "10";
    fmt::format_to(sink,
                   "  <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
                   "rx=\"{}\" fill=\"#1e1e2e\" stroke=\"{}\" stroke-width=\"2\" />\n",
                   Fixed{card.x}, Fixed{card.y}, Fixed{card.width}, Fixed{card.height}, rx, color);
    if (shape != "subroutine") return;
    // The two inner bars stand 12 in from either side: a card at x 100 and 200 wide has them at
    // 112 and 288.
    for (double lx : {card.x + 12.0, double(card.x) + card.width - 12.0}) {
        fmt::format_to(sink,
                       "  <line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" "
                       "stroke=\"{}\" stroke-width=\"1.5\" />\n",
                       Fixed{lx}, Fixed{card.y}, Fixed{lx}, Fixed{double(card.y) + card.height},
                       color);
    }
}

void write_card_text(Sink sink, const CanvasNode& card, const std::string& color) {
    // An unset or unknown size falls back to 14.
    double size = card.font_size == "sm"   ? 12.0
                  : card.font_size == "lg" ? 18.0
                  : card.font_size == "xl" ? 24.0
                                           : 14.0;
    // The anchor must change together with x, as it tells SVG which point of the text x stands
    // for: its start, middle or end.
    double x = card.x + 12.0;
    std::string_view anchor = "start";
    if (card.text_align == "center") {
        x = card.x + card.width * 0.5;
        anchor = "middle";
    } else if (card.text_align == "right") {
        x = double(card.x) + card.width - 12.0;
        anchor = "end";
    }
    std::string_view family = card.font_family == "mono"    ? kMonoFamily
                              : card.font_family == "serif" ? kSerifFamily
                                                            : kSansFamily;
    // Plain text has no outline to show the card's colour, so the text itself takes it, except
    // when no colour or "5" is set. All other text gets the fixed light colour.
    bool coloured_plain_text =
        card.shape_kind() == "plain_text" && card.color && *card.color != "5";
    fmt::format_to(sink,
                   "  <text x=\"{}\" y=\"{}\" text-anchor=\"{}\" fill=\"{}\" "
                   "font-size=\"{}\" font-family=\"{}\">{}</text>\n",
                   Fixed{x}, Fixed{card.y + 12.0 + size}, anchor,
                   coloured_plain_text ? color : "#cdd6f4", Fixed{size}, family,
                   xml_escape(node_short_title(card)));
}

}  // namespace

std::string CanvasDocument::to_svg() const {
    // Bounds in double precision: the extent of cards near the float range's
    // ends does not fit a float. Fixed clamps what it writes to that range.
    double vx = 0.0, vy = 0.0, vw = 800.0, vh = 600.0;
    if (!nodes.empty()) {
        // Starting from the infinities lets the first card set all four bounds, even when the
        // whole board lies at negative coordinates.
        double min_x = std::numeric_limits<double>::infinity();
        double min_y = min_x;
        double max_x = -min_x;
        double max_y = -min_x;
        for (const CanvasNode& card : nodes) {
            min_x = std::min(min_x, double(card.x));
            min_y = std::min(min_y, double(card.y));
            max_x = std::max(max_x, double(card.x) + card.width);
            max_y = std::max(max_y, double(card.y) + card.height);
        }
        vx = min_x - 48.0;
        vy = min_y - 48.0;
        // 48 units of margin on both sides, then a least size. A single card at the origin, 200 by
        // 100, would need 296 by 196 and gets 320 by 240; the extra room falls to the right and
        // below, since the origin stays at (-48, -48).
        vw = std::max(max_x - min_x + 96.0, 320.0);
        vh = std::max(max_y - min_y + 96.0, 240.0);
    }
    std::string out;
    // An estimate that saves reallocations; the string still grows if it falls short.
    out.reserve(512 + nodes.size() * 420 + edges.size() * 220);
    auto sink = std::back_inserter(out);
    fmt::format_to(sink,
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"{} {} {} "
                   "{}\" width=\"{}\" height=\"{}\">\n",
                   Fixed{vx}, Fixed{vy}, Fixed{vw}, Fixed{vh}, Fixed{vw, 0}, Fixed{vh, 0});
    // The background starts at the viewBox origin, not at zero, so that it covers boards with
    // negative coordinates.
    fmt::format_to(sink,
                   "  <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
                   "fill=\"#11111b\" />\n",
                   Fixed{vx}, Fixed{vy}, Fixed{vw}, Fixed{vh});
    // SVG paints in the order of writing, so groups have to come first or they would tint the
    // connectors and cards above them.
    for (const CanvasNode& card : nodes) {
        if (card.type == "group") write_group(sink, card);
    }
    CardIndex cards(nodes);
    for (const CanvasEdge& edge : edges) {
        const CanvasNode* from = cards.find(edge.from_node);
        const CanvasNode* to = cards.find(edge.to_node);
        // A connector with an end that matches no card has no geometry and is left out.
        if (from && to) write_edge(sink, edge, *from, *to);
    }
    for (const CanvasNode& card : nodes) {
        if (card.type == "group") continue;
        std::string color = card_color(card);
        // A drawing replaces the card's body instead of lying on top of it; the title is written
        // in both cases.
        if (card.vector_paths && !card.vector_paths->empty()) {
            write_vector_paths(sink, card, color);
        } else {
            write_body(sink, card, color);
        }
        write_card_text(sink, card, color);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace ombrix::canvas
