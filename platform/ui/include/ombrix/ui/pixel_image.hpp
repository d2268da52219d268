#pragma once

// Images a program paints itself, pixel by pixel.

#include <cstdint>
#include <memory>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/image.hpp"

namespace ombrix::ui {

// A raster of `width` × `height` pixels, row after row, each 0xAARRGGBB
// with the colour already multiplied by its alpha; one pixel of the image
// per logical pixel of its natural size. Fails when the sizes do not match.
// An image whose every pixel is opaque paints fastest.
core::Result<std::shared_ptr<const RenderImage>> image_from_premultiplied_argb(
    int width, int height, const std::vector<std::uint32_t>& pixels);

// A picture painted straight from `pixels` (laid out as above), without a
// copy: the image keeps them alive and shows them as they are each time it
// is painted. Whoever changes the pixels afterwards makes a new image for
// the next frame, since frames tell images apart by identity, not by their
// pixels. `opaque` promises that every pixel is opaque (unchecked), which
// paints fastest. Fails when the sizes do not match.
core::Result<std::shared_ptr<const RenderImage>> image_over_pixels(
    int width, int height, std::shared_ptr<const std::vector<std::uint32_t>> pixels,
    bool opaque = false);

// The pixels [left, left + width) × [top, top + height) of a picture.
struct PixelArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The same for the part `area` of the `width` × `height` picture over
// `pixels`, so a large picture can be painted in tiles and a frame repaint
// only the tiles whose pixels changed. Fails when the sizes do not match
// or the area does not lie inside the picture.
core::Result<std::shared_ptr<const RenderImage>> image_over_pixels(
    int width, int height, std::shared_ptr<const std::vector<std::uint32_t>> pixels, PixelArea area,
    bool opaque = false);

}  // namespace ombrix::ui
