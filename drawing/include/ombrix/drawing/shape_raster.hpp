#pragma once

// A picture of a drawing's shapes in pixels, made without a display so the
// board can keep the committed shapes as one image: it strokes the same
// outlines the board paints (shape_outline.hpp) with round ends and joins,
// anti-aliased, and can move its pixels when the view pans so only the
// uncovered edge is stroked again.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

// Where drawing points land in the picture: p lies at
// (p.x × scale + offset.x, p.y × scale + offset.y) pixels, a pixel's centre
// at +0.5; strokes are stroke_width × scale pixels wide.
struct RasterMapping {
    float scale = 1.0f;
    Point offset;
};

// The pixels [left, right) × [top, bottom).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class ShapeRaster {
public:
    // A transparent picture of `width` × `height` pixels (none below 0).
    ShapeRaster(int width = 0, int height = 0);
    // A copy has pixels of its own.
    ShapeRaster(const ShapeRaster& other);
    ShapeRaster& operator=(const ShapeRaster& other);
    ShapeRaster(ShapeRaster&&) noexcept = default;
    ShapeRaster& operator=(ShapeRaster&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelRect whole() const { return {0, 0, width_, height_}; }
    // Row after row, each 0xAARRGGBB with the colour multiplied by its
    // alpha; 0 is transparent.
    const std::vector<uint32_t>& pixels() const { return *pixels_; }
    // The same pixels, for a reader that keeps them (an image painted from
    // them without a copy): they go on changing with the picture.
    std::shared_ptr<const std::vector<uint32_t>> shared_pixels() const { return pixels_; }

    // Makes the pixels in `area` transparent.
    void clear(PixelRect area);
    // Moves every pixel by (dx, dy); the pixels it uncovers become
    // transparent.
    void shift(int dx, int dy);

    // Paints `document.shapes[first…]` in order over the picture (later
    // ones on top), changing only pixels inside `clip`. Each shape's
    // outline pieces are stroked as one: a pixel takes the shape's colour
    // (opaque, its upper byte ignored) by the share of it the stroke
    // covers, however many pieces reach it. Text, Select and Eraser shapes
    // paint nothing.
    void stroke_shapes(const DrawingDocument& document, size_t first, const RasterMapping& mapping,
                       PixelRect clip);
    // Paints `areas` again from nothing: each is cleared and every shape
    // reaching it stroked in order, so the picture there is the one
    // `document` gives made whole. Overlapping areas are painted twice.
    void repaint(const DrawingDocument& document, const RasterMapping& mapping,
                 std::span<const PixelRect> areas);

private:
    // One band of rows being stroked: the stamps of its shapes are base + 1
    // on, by their place in the drawing; `touched` lists the pixels of the
    // current shape.
    struct Pass {
        uint32_t base = 0;
        uint32_t stamp = 0;
        std::vector<uint32_t> touched;
    };
    // Strokes the shapes from `first` into the pixels of `clip` (counted
    // from the pixel (origin_x_, origin_y_)).
    void stroke_pass(const DrawingDocument& document, std::span<const std::optional<Box>> boxes,
                     size_t first, float scale, Point fraction, const PixelRect& clip, Pass& pass);
    // Strokes the segment a–b `half` pixels either side into the current
    // shape's coverage.
    void cover_segment(Point a, Point b, float half, const PixelRect& clip, Pass& pass);
    // Blends the current shape's coverage in `color` and forgets it.
    void blend_shape(uint32_t color, Pass& pass);

    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<std::vector<uint32_t>> pixels_;
    // The coverage of the shapes being stroked: `coverage_` counts only
    // where `stamp_` holds the shape's stamp. Stamps only grow (up to
    // `current_stamp_`) until they run out and all are cleared.
    std::vector<float> coverage_;
    std::vector<uint32_t> stamp_;
    uint32_t current_stamp_ = 0;
    int origin_x_ = 0;
    int origin_y_ = 0;
};

}  // namespace ombrix::drawing
