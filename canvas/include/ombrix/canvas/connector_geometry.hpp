#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/canvas/point.hpp"

namespace ombrix::canvas {

// Geometry of connectors and card outlines, shared by the board's painter
// and the exporters. Board units unless a function says otherwise.

// A cubic Bézier curve.
struct CurvePoints {
    Point start;
    Point control1;
    Point control2;
    Point end;

    friend bool operator==(const CurvePoints&, const CurvePoints&) = default;
};

// The same curve in double precision (see WidePoint).
struct WideCurve {
    WidePoint start;
    WidePoint control1;
    WidePoint control2;
    WidePoint end;

    friend bool operator==(const WideCurve&, const WideCurve&) = default;
};

// A straight piece of a line.
struct Segment {
    Point from;
    Point to;

    friend bool operator==(const Segment&, const Segment&) = default;
};

// Which ends of a connector carry an arrowhead: "both" and "none" as
// written; absent and any other text mean forward (at the `toNode` end).
enum class ArrowMode {
    Forward,
    Both,
    None,
};
ArrowMode arrow_mode(const CanvasEdge& edge);

// How a connector runs: exactly "orthogonal" routes it at right angles,
// anything else is a curve.
enum class EdgeRoute {
    Curve,
    Orthogonal,
};
EdgeRoute edge_route(const CanvasEdge& edge);

// The connector curve between two cards. When the centres lie at least as
// far apart sideways as vertically (ties included) it leaves and enters the
// facing side edges at the centres' heights with control offsets
// max(0.45 |dx|, 56); otherwise the facing top/bottom edges with
// max(0.45 |dy|, 48). Sides stored on the connector play no part.
CurvePoints edge_curve_points(const CanvasNode& from, const CanvasNode& to);
// The same in double precision, for the exports.
WideCurve edge_curve_points_wide(const CanvasNode& from, const CanvasNode& to);

// The curve's point at t in [0, 1].
Point bezier_point(const CurvePoints& curve, float t);

// The right-angled route between two cards: four points from the facing
// edge of `from` over the middle between the two edges to the facing edge
// of `to`. Overlapping cards give a route that doubles back.
std::array<Point, 4> edge_orthogonal_points(const CanvasNode& from, const CanvasNode& to);
// The same in double precision, for the exports.
std::array<WidePoint, 4> edge_orthogonal_points_wide(const CanvasNode& from, const CanvasNode& to);

// The middle of a route: (0, 0) without points, the point itself for one,
// between first and last for two or three, between the second and third
// for four or more.
Point orthogonal_midpoint(std::span<const Point> points);

// Where a connector's badge or label sits: B(0.5) of the curve, or the
// midpoint of the orthogonal route.
Point edge_label_point(const CanvasEdge& edge, const CanvasNode& from, const CanvasNode& to);
// The same in double precision, for the exports.
WidePoint edge_label_point_wide(const CanvasEdge& edge, const CanvasNode& from,
                                const CanvasNode& to);

// The outline of a flowchart card: "parallelogram" slanted by
// min(0.16 w, 36), "diamond" through the side midpoints, anything else the
// box; four points clockwise from the top.
std::array<Point, 4> flowchart_shape_polygon(std::string_view shape, float x, float y, float w,
                                             float h);
// The same in double precision, for the exports.
std::array<WidePoint, 4> flowchart_shape_polygon_wide(std::string_view shape, double x, double y,
                                                      double w, double h);

// The wing points of an open arrowhead drawn at `to` along from → to, in
// screen pixels: 9 back along the line and 4.95 to either side. A zero-length
// line gives both wings on `to`.
std::array<Point, 2> arrowhead_wings(Point from, Point to);

// The dashes of one straight segment of a dashed orthogonal connector, in
// screen pixels: the segment is cut into n = max(ceil(L / 10), 2) equal
// pieces and the even-numbered pieces are drawn.
std::vector<Segment> dashed_segment_pieces(Point from, Point to);

// The 11 chords that draw a dashed curve: from B((i - 1) / 22) to B(i / 22)
// for i = 1, 3, …, 21.
std::array<Segment, 11> dashed_curve_chords(const CurvePoints& curve);

// What a connector's badge shows: its label when that has a non-blank
// character (shown untrimmed), else a glyph: "↔" for both arrowheads, "•"
// for none, "›" otherwise.
struct EdgeBadgeContent {
    std::string text;
    bool is_label = false;
};
EdgeBadgeContent edge_badge_content(const CanvasEdge& edge);

// A card's one-line title of at most 18 characters: the first line of its
// `file`, else `label`, else `text`, with leading "#" removed and white
// space trimmed; the card id when there is no source or nothing is left.
std::string node_short_title(const CanvasNode& card);

// The short title as the board's panels show it: followed by "…" when its
// line went on past the 18 characters kept (white space before the "…"
// dropped), so that a cut title reads as one.
std::string node_shown_title(const CanvasNode& card);

}  // namespace ombrix::canvas
