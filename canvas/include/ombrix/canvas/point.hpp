#pragma once

namespace ombrix::canvas {

// A point or vector in board units (or, inside a vector path, in fractions
// of a card's size).
struct Point {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Point&, const Point&) = default;
};

// A point in board units held in double precision, for the exports: sums
// and midpoints of coordinates near the float range's ends stay finite.
struct WidePoint {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const WidePoint&, const WidePoint&) = default;
};

}  // namespace ombrix::canvas
