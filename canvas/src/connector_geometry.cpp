/*
 * Computes connector paths between two cards, along with their label points, arrowheads, dashes
 * and badge text, plus flowchart outlines and short card titles. Private templates hold the path,
 * label and outline formulas, and thin public functions instantiate them in float or double, so
 * both precisions follow the same rules. Label placement uses the same route functions as the
 * paths, which keeps a label on its connector.
 */
#include "ombrix/canvas/connector_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/core/unicode.hpp"

namespace ombrix::canvas {

namespace {

// The geometry below is written once over the point type: Point (float) for
// the board's painter, WidePoint (double) for the exports.
template <typename P>
using Scalar = decltype(P::x);

template <typename P>
P centre(const CanvasNode& card) {
    using T = Scalar<P>;
    return {T(card.x) + T(card.width) / T(2), T(card.y) + T(card.height) / T(2)};
}

template <typename P>
P lerp(P a, P b, Scalar<P> t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The larger centre distance picks the axis, and a tie goes to horizontal. The curve then leaves
// and enters at the middle of the facing sides. For cards 100 wide at x = 0 and x = 300 on one
// row, dx is 300 and k is 135, so the x values are 100, 235, 165 and 300.
template <typename P>
std::array<P, 4> curve(const CanvasNode& from, const CanvasNode& to) {
    using T = Scalar<P>;
    P cf = centre<P>(from);
    P ct = centre<P>(to);
    T dx = ct.x - cf.x;
    T dy = ct.y - cf.y;
    if (std::fabs(dx) >= std::fabs(dy)) {
        T s = dx >= 0 ? T(1) : T(-1);
        // The minimum reach keeps a visible bend when the cards are close together or overlap.
        T k = std::max(T(0.45) * std::fabs(dx), T(56));
        P start{s > 0 ? T(from.x) + T(from.width) : T(from.x), cf.y};
        P end{s > 0 ? T(to.x) : T(to.x) + T(to.width), ct.y};
        return {start, P{start.x + s * k, start.y}, P{end.x - s * k, end.y}, end};
    }
    T s = dy >= 0 ? T(1) : T(-1);
    T k = std::max(T(0.45) * std::fabs(dy), T(48));
    P start{cf.x, s > 0 ? T(from.y) + T(from.height) : T(from.y)};
    P end{ct.x, s > 0 ? T(to.y) : T(to.y) + T(to.height)};
    return {start, P{start.x, start.y + s * k}, P{end.x, end.y - s * k}, end};
}

// Chooses sides by the same axis test as curve, so switching an edge's routing keeps its
// attachment points. The turn lies halfway between the two sides: at x = 200 for sides at 100 and
// 300.
template <typename P>
std::array<P, 4> orthogonal_route(const CanvasNode& from, const CanvasNode& to) {
    using T = Scalar<P>;
    P cf = centre<P>(from);
    P ct = centre<P>(to);
    T dx = ct.x - cf.x;
    T dy = ct.y - cf.y;
    if (std::fabs(dx) >= std::fabs(dy)) {
        T a = dx >= 0 ? T(from.x) + T(from.width) : T(from.x);
        T b = dx >= 0 ? T(to.x) : T(to.x) + T(to.width);
        T mx = (a + b) / T(2);
        return {P{a, cf.y}, P{mx, cf.y}, P{mx, ct.y}, P{b, ct.y}};
    }
    T a = dy >= 0 ? T(from.y) + T(from.height) : T(from.y);
    T b = dy >= 0 ? T(to.y) : T(to.y) + T(to.height);
    T my = (a + b) / T(2);
    return {P{cf.x, a}, P{cf.x, my}, P{ct.x, my}, P{ct.x, b}};
}

template <typename P>
P route_midpoint(std::span<const P> points) {
    if (points.empty()) return {0, 0};
    if (points.size() == 1) return points[0];
    // Two or three points have no separate middle leg to use, so the midpoint between the ends
    // stands in.
    if (points.size() < 4) return lerp(points.front(), points.back(), Scalar<P>(0.5));
    return lerp(points[1], points[2], Scalar<P>(0.5));
}

template <typename P>
P label_point(const CanvasEdge& edge, const CanvasNode& from, const CanvasNode& to) {
    using T = Scalar<P>;
    if (edge_route(edge) == EdgeRoute::Orthogonal) {
        auto route = orthogonal_route<P>(from, to);
        return route_midpoint<P>(route);
    }
    auto [s, c1, c2, e] = curve<P>(from, to);
    // This is the cubic at t = 1/2, where the weights are 1, 3, 3 and 1 over 8, so the label lies
    // on the curve itself.
    return {(s.x + T(3) * c1.x + T(3) * c2.x + e.x) / T(8),
            (s.y + T(3) * c1.y + T(3) * c2.y + e.y) / T(8)};
}

// Points run clockwise on a y-down board, starting from the top edge. An unknown shape name gets
// the plain rectangle.
template <typename P, typename T = Scalar<P>>
std::array<P, 4> shape_polygon(std::string_view shape, T x, T y, T w, T h) {
    if (shape == "parallelogram") {
        // The slant grows with width up to a cap: 16 for a width of 100, but 36 rather than 48 for
        // a width of 300.
        T k = std::min(T(0.16) * w, T(36));
        return {P{x + k, y}, P{x + w, y}, P{x + w - k, y + h}, P{x, y + h}};
    }
    if (shape == "diamond") {
        return {P{x + w / T(2), y}, P{x + w, y + h / T(2)}, P{x + w / T(2), y + h},
                P{x, y + h / T(2)}};
    }
    return {P{x, y}, P{x + w, y}, P{x + w, y + h}, P{x, y + h}};
}

}  // namespace

// A missing or unrecognised value counts as a forward arrow.
ArrowMode arrow_mode(const CanvasEdge& edge) {
    if (edge.arrow == "both") return ArrowMode::Both;
    if (edge.arrow == "none") return ArrowMode::None;
    return ArrowMode::Forward;
}

EdgeRoute edge_route(const CanvasEdge& edge) {
    return edge.routing == "orthogonal" ? EdgeRoute::Orthogonal : EdgeRoute::Curve;
}

CurvePoints edge_curve_points(const CanvasNode& from, const CanvasNode& to) {
    auto [start, control1, control2, end] = curve<Point>(from, to);
    return {start, control1, control2, end};
}

WideCurve edge_curve_points_wide(const CanvasNode& from, const CanvasNode& to) {
    auto [start, control1, control2, end] = curve<WidePoint>(from, to);
    return {start, control1, control2, end};
}

// Weights the four points by the cubic Bernstein polynomials; t is not clamped, so callers pass 0
// to 1 to stay on the curve.
Point bezier_point(const CurvePoints& c, float t) {
    float u = 1.0f - t;
    float a = u * u * u, b = 3.0f * u * u * t, d = 3.0f * u * t * t, e = t * t * t;
    return {a * c.start.x + b * c.control1.x + d * c.control2.x + e * c.end.x,
            a * c.start.y + b * c.control1.y + d * c.control2.y + e * c.end.y};
}

std::array<Point, 4> edge_orthogonal_points(const CanvasNode& from, const CanvasNode& to) {
    return orthogonal_route<Point>(from, to);
}

std::array<WidePoint, 4> edge_orthogonal_points_wide(const CanvasNode& from, const CanvasNode& to) {
    return orthogonal_route<WidePoint>(from, to);
}

Point orthogonal_midpoint(std::span<const Point> points) {
    return route_midpoint<Point>(points);
}

Point edge_label_point(const CanvasEdge& edge, const CanvasNode& from, const CanvasNode& to) {
    return label_point<Point>(edge, from, to);
}

WidePoint edge_label_point_wide(const CanvasEdge& edge, const CanvasNode& from,
                                const CanvasNode& to) {
    return label_point<WidePoint>(edge, from, to);
}

std::array<Point, 4> flowchart_shape_polygon(std::string_view shape, float x, float y, float w,
                                             float h) {
    return shape_polygon<Point>(shape, x, y, w, h);
}

std::array<WidePoint, 4> flowchart_shape_polygon_wide(std::string_view shape, double x, double y,
                                                      double w, double h) {
    return shape_polygon<WidePoint>(shape, x, y, w, h);
}

// From (0, 0) to (10, 0) the base point is (1, 0) and the wings are (1, -4.95) and (1, 4.95).
std::array<Point, 2> arrowhead_wings(Point from, Point to) {
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    // The floor of 1 avoids dividing by zero. When both points coincide, the wings collapse onto
    // the tip.
    float length = std::max(std::hypot(dx, dy), 1.0f);
    Point u{dx / length, dy / length};
    Point v{u.y, -u.x};
    Point back{to.x - 9.0f * u.x, to.y - 9.0f * u.y};
    return {{{back.x + 4.95f * v.x, back.y + 4.95f * v.y},
             {back.x - 4.95f * v.x, back.y - 4.95f * v.y}}};
}

// The segment is cut into n equal pieces of at most 10 units, and the even ones are drawn. A
// length of 35 gives n = 4, with dashes over 0 to 0.25 and 0.5 to 0.75.
// dashed_segment_pieces_within uses the same count and must stay in step, or its dashes would
// shift.
std::vector<Segment> dashed_segment_pieces(Point from, Point to) {
    float length = std::hypot(to.x - from.x, to.y - from.y);
    int n = std::max(static_cast<int>(std::ceil(length / 10.0f)), 2);
    std::vector<Segment> dashes;
    dashes.reserve(static_cast<size_t>(n + 1) / 2);
    for (int k = 0; k < n; k += 2) {
        float t0 = static_cast<float>(k) / static_cast<float>(n);
        float t1 = std::min(static_cast<float>(k + 1) / static_cast<float>(n), 1.0f);
        dashes.push_back({lerp(from, to, t0), lerp(from, to, t1)});
    }
    return dashes;
}

// Splits t into 22 equal steps and draws every other one as a straight chord, from 0 to 1/22 up to
// 20/22 to 21/22, so the last step is a gap. Steps are equal in t, not in length along the curve.
std::array<Segment, 11> dashed_curve_chords(const CurvePoints& curve) {
    std::array<Segment, 11> chords;
    for (int j = 0; j < 11; ++j) {
        int i = 2 * j + 1;
        chords[static_cast<size_t>(j)] = {bezier_point(curve, static_cast<float>(i - 1) / 22.0f),
                                          bezier_point(curve, static_cast<float>(i) / 22.0f)};
    }
    return chords;
}

EdgeBadgeContent edge_badge_content(const CanvasEdge& edge) {
    // A label of only whitespace counts as none. Otherwise the label is returned untrimmed, and
    // the flag tells it apart from the arrow symbols.
    if (edge.label && !core::trim(*edge.label).empty()) return {*edge.label, true};
    switch (arrow_mode(edge)) {
        case ArrowMode::Both:
            return {"↔", false};
        case ArrowMode::None:
            return {"•", false};
        case ArrowMode::Forward:
            break;
    }
    return {"›", false};
}

namespace {

// The short title and whether characters of its line were left out.
struct ShortTitle {
    std::string text;
    bool cut = false;
};

// Takes the first field that is present, in the order file, label, text. If that field is empty
// the id is used, and later fields are not tried.
ShortTitle short_title(const CanvasNode& card) {
    const std::optional<std::string>* source = card.file    ? &card.file
                                               : card.label ? &card.label
                                               : card.text  ? &card.text
                                                            : nullptr;
    if (!source || (*source)->empty()) return {card.id};
    std::string_view line = **source;
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // For a line made only of '#', find_first_not_of gives npos, so the cap at the line's size
    // removes everything.
    line.remove_prefix(std::min(line.find_first_not_of('#'), line.size()));
    line = core::trim(line);
    size_t end = 0;
    for (int count = 0; count < 18 && end < line.size(); ++count) {
        // Steps over whole UTF-8 sequences so the cut never lands inside a valid character; the
        // cap stops a truncated last sequence from running past the line.
        end += std::min(core::utf8_sequence_length(static_cast<unsigned char>(line[end])),
                        line.size() - end);
    }
    // Nothing was left after stripping, as with "###".
    if (end == 0) return {card.id};
    return {std::string(line.substr(0, end)), end < line.size()};
}

}  // namespace

std::string node_short_title(const CanvasNode& card) {
    return short_title(card).text;
}

std::string node_shown_title(const CanvasNode& card) {
    ShortTitle title = short_title(card);
    if (!title.cut) return title.text;
    // Trims again because the cut may fall right after a space, which would separate the ellipsis
    // from the last word.
    return std::string(core::trim_end(title.text)) + "…";
}

}  // namespace ombrix::canvas
