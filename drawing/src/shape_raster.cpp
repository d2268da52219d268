// Stroking shapes into pixels. Each outline segment is a capsule (a
// rectangle with half discs on its ends, which gives round ends and round
// joins where segments meet); a pixel's share of it is worked out from the
// distance of the pixel's centre to the segment, as the part of the pixel's
// square inside a band of the stroke's width seen along the band's normal. The pieces of one shape are
// gathered first (the largest share per pixel) and then blended once, so
// joins are not painted twice.
//
// Sections: helpers · the picture · stroking.

#include "ombrix/drawing/shape_raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "ombrix/drawing/shape_outline.hpp"

namespace ombrix::drawing {

namespace {

// ---- helpers ----

// Each of the four bytes of `x` times `a` / 255.
uint32_t byte_mul(uint32_t x, uint32_t a) {
    uint32_t t = (x & 0xff00ffU) * a;
    t = (t + ((t >> 8) & 0xff00ffU) + 0x800080U) >> 8;
    t &= 0xff00ffU;
    x = ((x >> 8) & 0xff00ffU) * a;
    x = (x + ((x >> 8) & 0xff00ffU) + 0x800080U);
    x &= 0xff00ff00U;
    return x | t;
}

// The share of a pixel lying on the near side of a straight edge at `t`
// along the edge's normal from the pixel's centre: the pixel square seen
// along a normal (a, b) (|a| ≥ |b|, a² + b² = 1) spreads over a trapezoid.
float share_below(float t, float a, float b) {
    if (b < 1e-4f) return std::clamp(t / a + 0.5f, 0.0f, 1.0f);
    const float s = t + (a + b) / 2.0f;
    if (s <= 0.0f) return 0.0f;
    if (s >= a + b) return 1.0f;
    if (s <= b) return s * s / (2.0f * a * b);
    if (s <= a) return (s - b / 2.0f) / a;
    const float rest = a + b - s;
    return 1.0f - rest * rest / (2.0f * a * b);
}

// The share of a pixel whose centre lies `distance` from a stroke's middle
// line that a stroke `half` either side covers, the stroke's edges seen
// along the normal (a, b).
float share(float distance, float half, float a, float b) {
    return share_below(half - distance, a, b) - share_below(-half - distance, a, b);
}

// The larger and the smaller of |x| and |y| over their length: a normal
// sorted for `share`.
void sorted_normal(float x, float y, float length, float& a, float& b) {
    a = std::max(std::abs(x), std::abs(y)) / length;
    b = std::min(std::abs(x), std::abs(y)) / length;
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The whole pixels `lo` … `hi` reach, clamped to a range of ints.
int floor_to_int(float v) {
    return static_cast<int>(std::clamp(std::floor(v), -1.0e9f, 1.0e9f));
}
int ceil_to_int(float v) {
    return static_cast<int>(std::clamp(std::ceil(v), -1.0e9f, 1.0e9f));
}

// Where the row at height `y` crosses the capsule a–b of radius `r`, as the
// widest span [lo, hi]; lo > hi when it misses.
void capsule_span(Point a, Point b, float r, float y, float& lo, float& hi) {
    lo = std::numeric_limits<float>::infinity();
    hi = -lo;
    for (Point c : {a, b}) {
        float dy = y - c.y;
        if (std::abs(dy) < r) {
            float dx = std::sqrt(r * r - dy * dy);
            lo = std::min(lo, c.x - dx);
            hi = std::max(hi, c.x + dx);
        }
    }
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 1e-6f) return;
    Point n{-dy / len * r, dx / len * r};
    const Point quad[4] = {{a.x + n.x, a.y + n.y},
                           {b.x + n.x, b.y + n.y},
                           {b.x - n.x, b.y - n.y},
                           {a.x - n.x, a.y - n.y}};
    for (int i = 0; i < 4; ++i) {
        Point p = quad[i], q = quad[(i + 1) % 4];
        if ((p.y - y) * (q.y - y) > 0) continue;
        if (p.y == q.y) {
            lo = std::min({lo, p.x, q.x});
            hi = std::max({hi, p.x, q.x});
            continue;
        }
        float x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
}

}  // namespace

// ---- the picture ----

ShapeRaster::ShapeRaster(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(std::make_shared<std::vector<uint32_t>>(
          static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u)),
      coverage_(pixels_->size(), 0.0f),
      stamp_(pixels_->size(), 0u) {}

ShapeRaster::ShapeRaster(const ShapeRaster& other)
    : width_(other.width_),
      height_(other.height_),
      pixels_(std::make_shared<std::vector<uint32_t>>(*other.pixels_)),
      coverage_(other.coverage_),
      stamp_(other.stamp_),
      current_stamp_(other.current_stamp_),
      origin_x_(other.origin_x_),
      origin_y_(other.origin_y_) {}

ShapeRaster& ShapeRaster::operator=(const ShapeRaster& other) {
    if (this != &other) *this = ShapeRaster(other);
    return *this;
}

void ShapeRaster::clear(PixelRect area) {
    area = intersect(area, whole());
    if (area.empty()) return;
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = pixels_->data() + static_cast<size_t>(y) * width_;
        std::fill(row + area.left, row + area.right, 0u);
    }
}

void ShapeRaster::shift(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    if (std::abs(dx) >= width_ || std::abs(dy) >= height_) {
        clear(whole());
        return;
    }
    const size_t row_len = static_cast<size_t>(width_ - std::abs(dx));
    const int from_x = std::max(-dx, 0), to_x = std::max(dx, 0);
    auto move_row = [&](int y) {
        uint32_t* row = pixels_->data() + static_cast<size_t>(y) * width_;
        const uint32_t* source = pixels_->data() + static_cast<size_t>(y - dy) * width_;
        std::memmove(row + to_x, source + from_x, row_len * sizeof(uint32_t));
    };
    // Rows are moved in an order that reads each before it is overwritten.
    if (dy > 0) {
        for (int y = height_ - 1; y >= dy; --y) move_row(y);
    } else {
        for (int y = 0; y < height_ + dy; ++y) move_row(y);
    }
    clear(dy > 0 ? PixelRect{0, 0, width_, dy} : PixelRect{0, height_ + dy, width_, height_});
    clear(dx > 0 ? PixelRect{0, 0, dx, height_} : PixelRect{width_ + dx, 0, width_, height_});
}

// ---- stroking ----

void ShapeRaster::cover_segment(Point a, Point b, float half, const PixelRect& clip, Pass& pass) {
    // A pixel's square reaches at most half its diagonal from its centre.
    const float reach = half + 0.7072f;  // no share beyond
    const int top = std::max(clip.top, floor_to_int(std::min(a.y, b.y) - reach));
    const int bottom = std::min(clip.bottom, ceil_to_int(std::max(a.y, b.y) + reach));
    const int left = std::max(clip.left, floor_to_int(std::min(a.x, b.x) - reach));
    const int right = std::min(clip.right, ceil_to_int(std::max(a.x, b.x) + reach));
    if (top >= bottom || left >= right) return;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    const float inverse = length2 > 1e-12f ? 1.0f / length2 : 0.0f;
    const float reach2 = reach * reach;
    // Along the segment its edges are seen along its normal; around its
    // ends, along the direction from the end.
    float side_a = 1.0f, side_b = 0.0f;
    if (length2 > 1e-12f) sorted_normal(dx, dy, std::sqrt(length2), side_a, side_b);
    for (int y = top; y < bottom; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        int from = left, to = right;
        // Rows of a short segment are scanned whole; along a long one only
        // the span the capsule crosses.
        if (right - left > 6) {
            float lo = 0, hi = 0;
            capsule_span(a, b, reach, cy, lo, hi);
            from = std::max(left, floor_to_int(lo));
            to = std::min(right, ceil_to_int(hi));
        }
        const size_t row = static_cast<size_t>(y + origin_y_) * static_cast<size_t>(width_) +
                           static_cast<size_t>(origin_x_);
        const float py = cy - a.y;
        for (int x = from; x < to; ++x) {
            const float px = static_cast<float>(x) + 0.5f - a.x;
            const float t = std::clamp((px * dx + py * dy) * inverse, 0.0f, 1.0f);
            const float ex = px - t * dx, ey = py - t * dy;
            const float d2 = ex * ex + ey * ey;
            if (d2 >= reach2) continue;
            const float d = std::sqrt(d2);
            float a = side_a, b = side_b;
            if ((t <= 0.0f || t >= 1.0f) && d > 1e-4f) sorted_normal(ex, ey, d, a, b);
            const float cover = share(d, half, a, b);
            if (cover <= 0.0f) continue;
            const size_t i = row + static_cast<size_t>(x);
            if (stamp_[i] != pass.stamp) {
                stamp_[i] = pass.stamp;
                coverage_[i] = cover;
                pass.touched.push_back(static_cast<uint32_t>(i));
            } else if (cover > coverage_[i]) {
                coverage_[i] = cover;
            }
        }
    }
}

void ShapeRaster::blend_shape(uint32_t color, Pass& pass) {
    const uint32_t r = (color >> 16) & 0xff, g = (color >> 8) & 0xff, b = color & 0xff;
    std::vector<uint32_t>& pixels = *pixels_;
    for (uint32_t i : pass.touched) {
        const uint32_t a = static_cast<uint32_t>(std::lround(std::min(coverage_[i], 1.0f) * 255));
        if (a == 0) continue;
        const uint32_t source = a << 24 | ((r * a + 127) / 255) << 16 | ((g * a + 127) / 255) << 8 |
                                ((b * a + 127) / 255);
        pixels[i] = a == 255 ? source : source + byte_mul(pixels[i], 255 - a);
    }
    pass.touched.clear();
}

void ShapeRaster::stroke_shapes(const DrawingDocument& document, size_t first,
                                const RasterMapping& mapping, PixelRect clip) {
    clip = intersect(clip, whole());
    if (clip.empty() || first >= document.shapes.size()) return;
    // Points are placed by the offset's fraction and pixels counted from its
    // whole part, so a picture made at an offset a whole number of pixels
    // away has exactly the same pixels, moved.
    origin_x_ = floor_to_int(mapping.offset.x);
    origin_y_ = floor_to_int(mapping.offset.y);
    const Point fraction{mapping.offset.x - static_cast<float>(origin_x_),
                         mapping.offset.y - static_cast<float>(origin_y_)};
    clip = {clip.left - origin_x_, clip.top - origin_y_, clip.right - origin_x_,
            clip.bottom - origin_y_};
    const auto boxes = document.shape_boxes();
    // Every pass stamps shape s with the same stamp, above any left in the
    // picture by earlier passes.
    const size_t count = document.shapes.size() - first;
    if (count >= std::numeric_limits<uint32_t>::max() - current_stamp_) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        current_stamp_ = 0;
    }
    const uint32_t base = current_stamp_;
    current_stamp_ += static_cast<uint32_t>(count);
    // A large area is stroked in bands of rows side by side: each band
    // touches only its own pixels, so they need no locking. A thin strip
    // (the edge a move uncovers) is not worth the threads.
    const int rows = clip.bottom - clip.top;
    const int64_t area = int64_t{rows} * (clip.right - clip.left);
    const int bands =
        area >= 256 * 256 && rows >= 64 && count >= 256
            ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u))
            : 1;
    auto stroke_band = [&](int band) {
        PixelRect part = clip;
        part.top = clip.top + rows * band / bands;
        part.bottom = clip.top + rows * (band + 1) / bands;
        Pass pass{.base = base};
        stroke_pass(document, boxes, first, mapping.scale, fraction, part, pass);
    };
    std::vector<std::jthread> helpers;
    for (int band = 1; band < bands; ++band) helpers.emplace_back(stroke_band, band);
    stroke_band(0);
}

void ShapeRaster::repaint(const DrawingDocument& document, const RasterMapping& mapping,
                          std::span<const PixelRect> areas) {
    for (const PixelRect& area : areas) {
        clear(area);
        stroke_shapes(document, 0, mapping, area);
    }
}

void ShapeRaster::stroke_pass(const DrawingDocument& document,
                              std::span<const std::optional<Box>> boxes, size_t first, float scale,
                              Point fraction, const PixelRect& clip, Pass& pass) {
    const auto& shapes = document.shapes;
    auto map = [&](Point p) { return Point{p.x * scale + fraction.x, p.y * scale + fraction.y}; };
    std::vector<Point> kept;
    for (size_t s = first; s < shapes.size(); ++s) {
        const DrawShape& shape = shapes[s];
        if (!boxes[s] || shape.tool == DrawTool::Text) continue;
        // A zero, negative or unreadable width strokes the thinnest line.
        const float width = shape.stroke_width * scale;
        const float half = std::isfinite(width) && width > 0.0f ? width / 2.0f : 0.5f;
        // The box leaves out an arrow's barbs, which reach a barb's length
        // past the shaft.
        const float extra = (kBoardBarbLength * scale) + half + 1.0f;
        Point lo = map({boxes[s]->min_x, boxes[s]->min_y});
        Point hi = map({boxes[s]->max_x, boxes[s]->max_y});
        if (hi.x + extra < static_cast<float>(clip.left) ||
            lo.x - extra > static_cast<float>(clip.right) ||
            hi.y + extra < static_cast<float>(clip.top) ||
            lo.y - extra > static_cast<float>(clip.bottom)) {
            continue;
        }
        pass.stamp = pass.base + 1 + static_cast<uint32_t>(s - first);
        for_each_outline(shape, [&](std::span<const Point> points, bool closed) {
            // Points closer than a pixel to the last one kept change
            // nothing visible and are skipped (the end point is kept).
            kept.clear();
            kept.push_back(map(points.front()));
            for (size_t i = 1; i < points.size(); ++i) {
                Point p = map(points[i]);
                float dx = p.x - kept.back().x, dy = p.y - kept.back().y;
                if (i + 1 < points.size() && dx * dx + dy * dy < 1.0f) continue;
                kept.push_back(p);
            }
            if (kept.size() == 1) {
                cover_segment(kept[0], kept[0], half, clip, pass);  // a dot
                return;
            }
            for (size_t i = 1; i < kept.size(); ++i)
                cover_segment(kept[i - 1], kept[i], half, clip, pass);
            if (closed) cover_segment(kept.back(), kept.front(), half, clip, pass);
        });
        blend_shape(shape.color, pass);
    }
}

}  // namespace ombrix::drawing
