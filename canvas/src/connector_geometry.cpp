#include "ombrix/canvas/connector_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/core/unicode.hpp"

namespace ombrix::canvas {

namespace {

Point centre(const CanvasNode& card) {
    return {card.x + card.width / 2.0f, card.y + card.height / 2.0f};
}

Point lerp(Point a, Point b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

ArrowMode arrow_mode(const CanvasEdge& edge) {
    if (edge.arrow == "both") return ArrowMode::Both;
    if (edge.arrow == "none") return ArrowMode::None;
    return ArrowMode::Forward;
}

EdgeRoute edge_route(const CanvasEdge& edge) {
    return edge.routing == "orthogonal" ? EdgeRoute::Orthogonal : EdgeRoute::Curve;
}

CurvePoints edge_curve_points(const CanvasNode& from, const CanvasNode& to) {
    Point cf = centre(from);
    Point ct = centre(to);
    float dx = ct.x - cf.x;
    float dy = ct.y - cf.y;
    if (std::fabs(dx) >= std::fabs(dy)) {
        float s = dx >= 0 ? 1.0f : -1.0f;
        float k = std::max(0.45f * std::fabs(dx), 56.0f);
        Point start{s > 0 ? from.x + from.width : from.x, cf.y};
        Point end{s > 0 ? to.x : to.x + to.width, ct.y};
        return {start, {start.x + s * k, start.y}, {end.x - s * k, end.y}, end};
    }
    float s = dy >= 0 ? 1.0f : -1.0f;
    float k = std::max(0.45f * std::fabs(dy), 48.0f);
    Point start{cf.x, s > 0 ? from.y + from.height : from.y};
    Point end{ct.x, s > 0 ? to.y : to.y + to.height};
    return {start, {start.x, start.y + s * k}, {end.x, end.y - s * k}, end};
}

Point bezier_point(const CurvePoints& c, float t) {
    float u = 1.0f - t;
    float a = u * u * u, b = 3.0f * u * u * t, d = 3.0f * u * t * t, e = t * t * t;
    return {a * c.start.x + b * c.control1.x + d * c.control2.x + e * c.end.x,
            a * c.start.y + b * c.control1.y + d * c.control2.y + e * c.end.y};
}

std::array<Point, 4> edge_orthogonal_points(const CanvasNode& from, const CanvasNode& to) {
    Point cf = centre(from);
    Point ct = centre(to);
    float dx = ct.x - cf.x;
    float dy = ct.y - cf.y;
    if (std::fabs(dx) >= std::fabs(dy)) {
        float a = dx >= 0 ? from.x + from.width : from.x;
        float b = dx >= 0 ? to.x : to.x + to.width;
        float mx = (a + b) / 2.0f;
        return {{{a, cf.y}, {mx, cf.y}, {mx, ct.y}, {b, ct.y}}};
    }
    float a = dy >= 0 ? from.y + from.height : from.y;
    float b = dy >= 0 ? to.y : to.y + to.height;
    float my = (a + b) / 2.0f;
    return {{{cf.x, a}, {cf.x, my}, {ct.x, my}, {ct.x, b}}};
}

Point orthogonal_midpoint(std::span<const Point> points) {
    if (points.empty()) return {0.0f, 0.0f};
    if (points.size() == 1) return points[0];
    if (points.size() < 4) return lerp(points.front(), points.back(), 0.5f);
    return lerp(points[1], points[2], 0.5f);
}

Point edge_label_point(const CanvasEdge& edge, const CanvasNode& from, const CanvasNode& to) {
    if (edge_route(edge) == EdgeRoute::Orthogonal) {
        auto route = edge_orthogonal_points(from, to);
        return orthogonal_midpoint(route);
    }
    auto c = edge_curve_points(from, to);
    return {(c.start.x + 3.0f * c.control1.x + 3.0f * c.control2.x + c.end.x) / 8.0f,
            (c.start.y + 3.0f * c.control1.y + 3.0f * c.control2.y + c.end.y) / 8.0f};
}

std::array<Point, 4> flowchart_shape_polygon(std::string_view shape, float x, float y, float w,
                                             float h) {
    if (shape == "parallelogram") {
        float k = std::min(0.16f * w, 36.0f);
        return {{{x + k, y}, {x + w, y}, {x + w - k, y + h}, {x, y + h}}};
    }
    if (shape == "diamond") {
        return {
            {{x + w / 2.0f, y}, {x + w, y + h / 2.0f}, {x + w / 2.0f, y + h}, {x, y + h / 2.0f}}};
    }
    return {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

std::array<Point, 2> arrowhead_wings(Point from, Point to) {
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float length = std::max(std::hypot(dx, dy), 1.0f);
    Point u{dx / length, dy / length};
    Point v{u.y, -u.x};
    Point back{to.x - 9.0f * u.x, to.y - 9.0f * u.y};
    return {{{back.x + 4.95f * v.x, back.y + 4.95f * v.y},
             {back.x - 4.95f * v.x, back.y - 4.95f * v.y}}};
}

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

std::string node_short_title(const CanvasNode& card) {
    const std::optional<std::string>* source = card.file    ? &card.file
                                               : card.label ? &card.label
                                               : card.text  ? &card.text
                                                            : nullptr;
    if (!source || (*source)->empty()) return card.id;
    std::string_view line = **source;
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line.remove_prefix(std::min(line.find_first_not_of('#'), line.size()));
    line = core::trim(line);
    size_t end = 0;
    for (int count = 0; count < 18 && end < line.size(); ++count) {
        end += std::min(core::utf8_sequence_length(static_cast<unsigned char>(line[end])),
                        line.size() - end);
    }
    if (end == 0) return card.id;
    return std::string(line.substr(0, end));
}

}  // namespace ombrix::canvas
