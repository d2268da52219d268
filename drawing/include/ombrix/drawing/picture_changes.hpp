#pragma once

// What a kept picture of a drawing's shapes must paint again after the
// drawing changed: the run of shapes that differ from the ones it shows,
// and the pixels those shapes reached before and reach now. Repainting
// just those pixels (`ShapeRaster::repaint`) gives the picture made whole,
// so moving one shape of ten thousand costs about that shape.

#include <cstddef>
#include <span>
#include <vector>

#include "ombrix/drawing/drawing_document.hpp"
#include "ombrix/drawing/shape_raster.hpp"

namespace ombrix::drawing {

// The shapes that differ between an older and a newer list of a drawing's
// shapes, as one run: the older list's shapes [first, first + before)
// became the newer list's [first, first + after); the shapes ahead of the
// run and the ones after it are equal in both, in the same order. A shape
// moved, restyled or relabelled is a run of one in both lists, an appended
// one a run of none before and one after, a deleted one the reverse.
// Equal lists give an empty run.
struct ChangedRun {
    std::size_t first = 0;
    std::size_t before = 0;
    std::size_t after = 0;

    bool empty() const { return before == 0 && after == 0; }
    friend bool operator==(const ChangedRun&, const ChangedRun&) = default;
};

// The run of changed shapes from `older` to `newer`: the longest equal
// lead, then the longest equal tail of what remains.
ChangedRun changed_run(std::span<const DrawShape> older, std::span<const DrawShape> newer);

// The pixels of a `width` × `height` picture under `mapping` whose colour
// the shape's stroke can change: its box (drawing_geometry.hpp) widened by
// half the stroke, an arrow's barbs and a pixel of anti-aliasing, within
// the picture. Empty for shapes that paint nothing (labels, tools without
// outlines, shapes without points); the whole picture when a point or the
// width is not a finite number.
PixelRect reached_pixels(const DrawShape& shape, const RasterMapping& mapping, int width,
                         int height);

// The pixels the shapes of `run` reached in `older` and reach in `newer`,
// as few rectangles that do not overlap: rectangles that meet or lie
// within `join` pixels of each other are joined into the rectangle around
// both.
std::vector<PixelRect> changed_pixels(std::span<const DrawShape> older,
                                      std::span<const DrawShape> newer, const ChangedRun& run,
                                      const RasterMapping& mapping, int width, int height,
                                      int join = 8);

// The number of pixels of `areas`.
std::size_t pixel_count(std::span<const PixelRect> areas);

}  // namespace ombrix::drawing
