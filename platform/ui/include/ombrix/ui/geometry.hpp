/*
 * Supplies the value types for 2D arithmetic in layout, hit testing and painting. A rectangle is
 * stored as origin plus size, and its far edges are derived from these on demand, with y growing
 * downwards. Operations return new values and leave their operands alone, so calls can be chained.
 * Nothing here rejects negative sizes; the operations that could shrink a rectangle below zero
 * clamp instead.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace ombrix::ui {

// Logical pixels throughout; the window maps them to device pixels.
struct Point {
    float x = 0;
    float y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    Point operator*(float s) const { return {x * s, y * s}; }
};

struct Size {
    float width = 0;
    float height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Bounds {
    Point origin;
    Size size;

    friend bool operator==(const Bounds&, const Bounds&) = default;

    // Takes opposite corners in either order, as a drag may run any way: (10, 2) and (4, 8) give
    // origin (4, 2) and size 6 by 6.
    static Bounds from_corners(Point a, Point b) {
        return {{std::min(a.x, b.x), std::min(a.y, b.y)},
                {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
    }
    float left() const { return origin.x; }
    float top() const { return origin.y; }
    float right() const { return origin.x + size.width; }
    float bottom() const { return origin.y + size.height; }
    Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
    bool empty() const { return size.width <= 0 || size.height <= 0; }
    // Right and bottom edges are excluded, so a point on the border shared by two adjacent
    // rectangles belongs to just one.
    bool contains(Point p) const {
        return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom();
    }
    bool intersects(const Bounds& o) const {
        return left() < o.right() && o.left() < right() && top() < o.bottom() && o.top() < bottom();
    }
    Bounds intersect(const Bounds& o) const {
        // Disjoint inputs give r < l, which the clamp turns into zero: x spans 0..10 and 20..30
        // yield width 0 at x = 20.
        float l = std::max(left(), o.left()), t = std::max(top(), o.top());
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return {{l, t}, {std::max(0.0f, r - l), std::max(0.0f, b - t)}};
    }
    // Smallest rectangle holding both; an empty rectangle adds nothing.
    Bounds union_with(const Bounds& o) const {
        // Without these checks, a default rectangle would drag the union out to (0, 0).
        if (empty()) return o;
        if (o.empty()) return *this;
        float l = std::min(left(), o.left()), t = std::min(top(), o.top());
        float r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {{l, t}, {r - l, b - t}};
    }
    Bounds inset(float d) const {
        return {{origin.x + d, origin.y + d},
                {std::max(0.0f, size.width - 2 * d), std::max(0.0f, size.height - 2 * d)}};
    }
    Bounds dilate(float d) const {
        return {{origin.x - d, origin.y - d}, {size.width + 2 * d, size.height + 2 * d}};
    }
    Bounds offset(Point d) const { return {origin + d, size}; }
};

// Positional initialisation runs clockwise from the top, so {1, 2, 3, 4} sets left to 4.
template <typename T>
struct Edges {
    T top{};
    T right{};
    T bottom{};
    T left{};

    static Edges all(T v) { return {v, v, v, v}; }
    friend bool operator==(const Edges&, const Edges&) = default;
};

template <typename T>
struct Corners {
    T top_left{};
    T top_right{};
    T bottom_right{};
    T bottom_left{};

    static Corners all(T v) { return {v, v, v, v}; }
    friend bool operator==(const Corners&, const Corners&) = default;
};

// A scale followed by a translation, for zoomable boards: a point p maps to
// p * scale + translation. Transforms affect painting only, not layout or
// hit testing.
struct Transform {
    float scale = 1;
    Point translation;

    friend bool operator==(const Transform&, const Transform&) = default;
    bool is_identity() const { return scale == 1 && translation == Point{}; }
    Point apply(Point p) const { return p * scale + translation; }
    Bounds apply(const Bounds& b) const {
        return {apply(b.origin), {b.size.width * scale, b.size.height * scale}};
    }
    // This transform applied after `inner`.
    Transform then(const Transform& inner) const {
        // The inner translation is scaled too: scale 2, translation 10 after scale 3, translation
        // 5 gives scale 6, translation 20, so 1 maps to 26.
        return {scale * inner.scale, apply(inner.translation)};
    }
};

}  // namespace ombrix::ui
