/*
 * Narrows a change between two shape lists to the pixels worth repainting. changed_run trims the
 * equal shapes at both ends, reached_pixels bounds what each shape left in the run can paint, and
 * changed_pixels merges those bounds into separate rectangles. The bounds must never be smaller
 * than what ShapeRaster strokes, or stale pixels would remain.
 */
#include "ombrix/drawing/picture_changes.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/drawing/drawing_geometry.hpp"
#include "ombrix/drawing/shape_outline.hpp"

namespace ombrix::drawing {

namespace {

// The comparisons are strict and both axes must pass: with join 8, a rectangle ending at 10 meets
// one starting at 17 but not one starting at 18.
bool meets(const PixelRect& a, const PixelRect& b, int join) {
    return a.left < b.right + join && b.left < a.right + join && a.top < b.bottom + join &&
           b.top < a.bottom + join;
}

PixelRect around(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Adds `r` to `rects`, joined with every rectangle it meets, again after
// each join (the larger one can meet further ones).
void add_joined(std::vector<PixelRect>& rects, PixelRect r, int join) {
    // An empty {0, 0, 0, 0} would otherwise join with rectangles near the origin and stretch them.
    if (r.empty()) return;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            if (meets(rects[i], r, join)) {
                r = around(rects[i], r);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                joined = true;
                // The erase shifted the indices and `r` has grown, so the scan starts over; each
                // join removes one rectangle, so this ends.
                break;
            }
        }
    }
    rects.push_back(r);
}

}  // namespace

ChangedRun changed_run(std::span<const DrawShape> older, std::span<const DrawShape> newer) {
    const size_t shorter = std::min(older.size(), newer.size());
    size_t lead = 0;
    while (lead < shorter && older[lead] == newer[lead]) ++lead;
    size_t tail = 0;
    // The tail may not reach into the lead. For A A against A A A the lead is 2 and the tail stays
    // 0, giving {2, 0, 1}; an unbounded tail would make `before` wrap below zero.
    while (tail < shorter - lead &&
           older[older.size() - 1 - tail] == newer[newer.size() - 1 - tail]) {
        ++tail;
    }
    return {
        .first = lead, .before = older.size() - lead - tail, .after = newer.size() - lead - tail};
}

PixelRect reached_pixels(const DrawShape& shape, const RasterMapping& mapping, int width,
                         int height) {
    const PixelRect whole{0, 0, std::max(width, 0), std::max(height, 0)};
    if (shape.tool == DrawTool::Text) return {};
    const auto box = shape_bounding_box(shape);
    if (!box) return {};
    // The stroke's half width and the barbs' reach as the picture strokes
    // them, and a pixel more than its anti-aliasing reaches.
    const float stroke = shape.stroke_width * mapping.scale;
    // The same fallback as ShapeRaster::stroke_pass, so the bound matches the line really stroked.
    const float half = std::isfinite(stroke) && stroke > 0.0f ? stroke / 2.0f : 0.5f;
    // Added for every tool, not just arrows. At scale 1 a stroke of 4 gives 14 + 2 + 2 = 18, so a
    // box from x 100 to 200 reaches 82 to 218.
    const float extra = kBoardBarbLength * mapping.scale + half + 2.0f;
    const float left = box->min_x * mapping.scale + mapping.offset.x - extra;
    const float top = box->min_y * mapping.scale + mapping.offset.y - extra;
    const float right = box->max_x * mapping.scale + mapping.offset.x + extra;
    const float bottom = box->max_y * mapping.scale + mapping.offset.y + extra;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom)) {
        return whole;
    }
    auto clamp = [](float v, int hi) {
        // Clamped while still a float, since casting a value outside int's range is undefined. A
        // shape wholly off one side gets both edges on the same border, hence an empty rectangle.
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(hi)));
    };
    return {clamp(std::floor(left), whole.right), clamp(std::floor(top), whole.bottom),
            clamp(std::ceil(right), whole.right), clamp(std::ceil(bottom), whole.bottom)};
}

std::vector<PixelRect> changed_pixels(std::span<const DrawShape> older,
                                      std::span<const DrawShape> newer, const ChangedRun& run,
                                      const RasterMapping& mapping, int width, int height,
                                      int join) {
    std::vector<PixelRect> rects;
    // Old places are needed to erase a shape, new ones to paint it; a moved shape contributes
    // both.
    for (size_t i = run.first; i < run.first + run.before && i < older.size(); ++i) {
        add_joined(rects, reached_pixels(older[i], mapping, width, height), join);
    }
    for (size_t i = run.first; i < run.first + run.after && i < newer.size(); ++i) {
        add_joined(rects, reached_pixels(newer[i], mapping, width, height), join);
    }
    return rects;
}

size_t pixel_count(std::span<const PixelRect> areas) {
    size_t count = 0;
    for (const PixelRect& r : areas) {
        if (!r.empty()) {
            // Widened before multiplying, so a large area cannot overflow int.
            count += static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top);
        }
    }
    return count;
}

}  // namespace ombrix::drawing
