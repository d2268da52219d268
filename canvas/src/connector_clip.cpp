/*
 * Works out which parts of a connector fall within a box, so the rest need not be drawn. Straight
 * segments are solved directly as a parameter range, and dashed ones use that range to pick
 * candidate dashes. Curves are halved recursively into parameter spans, which sub_curve can turn
 * back into control points.
 */
#include "ombrix/canvas/connector_clip.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ombrix::canvas {

namespace {

Point mid(Point a, Point b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

// The curve's halves at t = 1/2.
std::pair<CurvePoints, CurvePoints> halves(const CurvePoints& c) {
    Point ab = mid(c.start, c.control1);
    Point bc = mid(c.control1, c.control2);
    Point cd = mid(c.control2, c.end);
    Point abc = mid(ab, bc);
    Point bcd = mid(bc, cd);
    Point m = mid(abc, bcd);
    return {{c.start, ab, abc, m}, {m, bcd, cd, c.end}};
}

// The curve's pieces before and after t.
std::pair<CurvePoints, CurvePoints> split(const CurvePoints& c, float t) {
    Point ab = along(c.start, c.control1, t);
    Point bc = along(c.control1, c.control2, t);
    Point cd = along(c.control2, c.end, t);
    Point abc = along(ab, bc, t);
    Point bcd = along(bc, cd, t);
    Point m = along(abc, bcd, t);
    return {{c.start, ab, abc, m}, {m, bcd, cd, c.end}};
}

// Pieces this small are kept whole once they meet the box.
constexpr int kMaxHalvings = 20;

// A Bézier curve lies within the bounding box of its four points, so a piece whose bounds miss the
// box can be dropped, and one with all four points inside is kept without further halving. A small
// piece is kept on its bounds alone, so spans may reach slightly past the box.
void collect_spans(const CurvePoints& c, ParamSpan span, const ClipBox& box, float piece,
                   int halvings, std::vector<ParamSpan>& out) {
    const Point points[] = {c.start, c.control1, c.control2, c.end};
    Point lo = points[0];
    Point hi = points[0];
    bool inside = true;
    for (const Point& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        inside = inside && box.contains(p);
    }
    // NaN coordinates compare false everywhere and are left out.
    if (!(hi.x >= box.min.x && lo.x <= box.max.x && hi.y >= box.min.y && lo.y <= box.max.y)) {
        return;
    }
    bool small = hi.x - lo.x <= piece && hi.y - lo.y <= piece;
    if (inside || small || halvings >= kMaxHalvings) {
        // Neighbouring spans share the same computed middle value, so exact float equality finds
        // them. This relies on visiting the first half before the second.
        if (!out.empty() && out.back().to == span.from) {
            out.back().to = span.to;
        } else {
            out.push_back(span);
        }
        return;
    }
    auto [first, second] = halves(c);
    float middle = (span.from + span.to) * 0.5f;
    collect_spans(first, {span.from, middle}, box, piece, halvings + 1, out);
    collect_spans(second, {middle, span.to}, box, piece, halvings + 1, out);
}

}  // namespace

// Each box side narrows [from, to]. For a = (0, 0), b = (10, 0) and a box with x from 2 to 6 and y
// from -1 to 1, the left side raises from to 0.2 and the right side lowers to to 0.6.
std::optional<ParamSpan> clip_segment(Point a, Point b, const ClipBox& box) {
    float from = 0.0f;
    float to = 1.0f;
    // Keeps the stretch where p · t ≤ q.
    auto keep = [&](float p, float q) {
        // The segment runs parallel to this side, so it is wholly on one side of it and dividing
        // by p must be avoided.
        if (p == 0.0f) return q >= 0.0f;
        float r = q / p;
        if (p < 0.0f) {
            if (r > to) return false;
            from = std::max(from, r);
        } else {
            if (r < from) return false;
            to = std::min(to, r);
        }
        return true;
    };
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    if (keep(-dx, a.x - box.min.x) && keep(dx, box.max.x - a.x) && keep(-dy, a.y - box.min.y) &&
        keep(dy, box.max.y - a.y)) {
        return ParamSpan{from, to};
    }
    return std::nullopt;
}

std::vector<Segment> dashed_segment_pieces_within(Point from, Point to, const ClipBox& box) {
    std::vector<Segment> dashes;
    auto seen = clip_segment(from, to, box);
    if (!seen) return dashes;
    float length = std::hypot(to.x - from.x, to.y - from.y);
    // The dash count comes from the full length, not the visible part, so dashes stay in place as
    // the box moves.
    int n = std::max(static_cast<int>(std::ceil(length / 10.0f)), 2);
    // Piece k covers [k / n, (k + 1) / n]; one piece of slack either side
    // for rounding, then each candidate is tested as it is drawn.
    float fn = static_cast<float>(n);
    int first = std::clamp(static_cast<int>(std::floor(seen->from * fn)) - 1, 0, n);
    int last = std::clamp(static_cast<int>(std::ceil(seen->to * fn)) + 1, 0, n);
    // Dashes are the even pieces and gaps the odd ones. With n = 10 and a visible range of 0.43 to
    // 0.61, first goes from 3 to 2, and the pieces tried are 2, 4, 6 and 8.
    first -= first % 2;
    for (int k = first; k < n && k <= last; k += 2) {
        float t0 = static_cast<float>(k) / fn;
        float t1 = std::min(static_cast<float>(k + 1) / fn, 1.0f);
        Segment dash{along(from, to, t0), along(from, to, t1)};
        if (clip_segment(dash.from, dash.to, box)) dashes.push_back(dash);
    }
    return dashes;
}

std::vector<ParamSpan> curve_spans_within(const CurvePoints& curve, const ClipBox& box,
                                          float piece) {
    std::vector<ParamSpan> spans;
    collect_spans(curve, {0.0f, 1.0f}, box, std::max(piece, 1.0f), 0, spans);
    return spans;
}

CurvePoints sub_curve(const CurvePoints& curve, ParamSpan span) {
    if (span.from <= 0.0f && span.to >= 1.0f) return curve;
    CurvePoints head = span.to >= 1.0f ? curve : split(curve, span.to).first;
    // Leaves early when nothing precedes the span, and also keeps a zero span.to out of the
    // division below.
    if (span.from <= 0.0f || span.to <= 0.0f) {
        return span.to <= 0.0f ? CurvePoints{curve.start, curve.start, curve.start, curve.start}
                               : head;
    }
    // The head covers only [0, span.to] of the curve, so span.from is rescaled to it: for 0.25 to
    // 0.5 the head is split at 0.5.
    return split(head, span.from / span.to).second;
}

}  // namespace ombrix::canvas
