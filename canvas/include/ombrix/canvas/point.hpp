#pragma once

namespace ombrix::canvas {

// A point or vector in board units (or, inside a vector path, in fractions
// of a card's size).
struct Point {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace ombrix::canvas
