/*
 * Makes images out of arrays of 32-bit premultiplied ARGB pixels, either by copying them into a
 * new raster or by painting from the caller's shared array without a copy. Both routes refuse a
 * pixel count that does not match the width and height before they build anything. The copying
 * route looks at every pixel to find out whether the picture is opaque, while the sharing route
 * takes the caller's word for it.
 */
#include "ombrix/ui/pixel_image.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "image_internal.hpp"

namespace ombrix::ui {

core::Result<std::shared_ptr<const RenderImage>> image_from_premultiplied_argb(
    int width, int height, const std::vector<std::uint32_t>& pixels) {
    // The signs are tested before the casts, since a negative int would turn into a huge size_t.
    // The product is taken in size_t, so large sides do not overflow an int.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return core::fail(
            fmt::format("{} pixels do not make a {}×{} image", pixels.size(), width, height));
    }
    auto impl = std::make_unique<RenderImage::Impl>();
    // An opaque picture is painted by copying its pixels rather than by
    // blending each one.
    const bool opaque = std::all_of(pixels.begin(), pixels.end(),
                                    [](std::uint32_t argb) { return argb >> 24 == 0xff; });
    impl->raster =
        QImage(width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    const auto row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    // Rows are copied one by one to the address scanLine gives, so the copy does not depend on how
    // the raster spaces its rows.
    for (int y = 0; y < height; ++y) {
        std::memcpy(impl->raster.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * width,
                    row_bytes);
    }
    impl->size = {static_cast<float>(width), static_cast<float>(height)};
    return std::shared_ptr<const RenderImage>(std::make_shared<RenderImage>(std::move(impl)));
}

namespace {

// Lets go of the pixels an image was painted from.
void release_pixels(void* kept) {
    delete static_cast<std::shared_ptr<const std::vector<std::uint32_t>>*>(kept);
}

}  // namespace

core::Result<std::shared_ptr<const RenderImage>> image_over_pixels(
    int width, int height, std::shared_ptr<const std::vector<std::uint32_t>> pixels, bool opaque) {
    return image_over_pixels(width, height, std::move(pixels),
                             PixelArea{.left = 0, .top = 0, .width = width, .height = height},
                             opaque);
}

core::Result<std::shared_ptr<const RenderImage>> image_over_pixels(
    int width, int height, std::shared_ptr<const std::vector<std::uint32_t>> pixels, PixelArea area,
    bool opaque) {
    if (!pixels || width <= 0 || height <= 0 ||
        pixels->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return core::fail(fmt::format("{} pixels do not make a {}×{} image",
                                      pixels ? pixels->size() : 0, width, height));
    }
    // The far edges are compared by subtraction, which cannot overflow once the sizes are known to
    // be positive. In an image 10 wide, an area 4 wide may start at 6 but not at 7.
    if (area.left < 0 || area.top < 0 || area.width <= 0 || area.height <= 0 ||
        area.left > width - area.width || area.top > height - area.height) {
        return core::fail(fmt::format("The area {}×{} at ({}, {}) is not inside a {}×{} image",
                                      area.width, area.height, area.left, area.top, width, height));
    }
    auto impl = std::make_unique<RenderImage::Impl>();
    // Index of the area's first pixel: with width 10, left 2 and top 3 it is 3 * 10 + 2 = 32. It
    // is read before `pixels` is moved from below.
    const std::uint32_t* first =
        pixels->data() + static_cast<std::size_t>(area.top) * static_cast<std::size_t>(width) +
        static_cast<std::size_t>(area.left);
    // A shared_ptr on the heap keeps the array alive while the raster uses it; QImage hands it to
    // release_pixels when its last copy goes.
    auto* kept = new std::shared_ptr<const std::vector<std::uint32_t>>(std::move(pixels));
    // The row stride is that of the whole image, not of the area, so each step down skips the
    // pixels beside the area.
    impl->raster = QImage(reinterpret_cast<const uchar*>(first), area.width, area.height,
                          static_cast<qsizetype>(width) * 4,
                          opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                          &release_pixels, kept);
    impl->size = {static_cast<float>(area.width), static_cast<float>(area.height)};
    return std::shared_ptr<const RenderImage>(std::make_shared<RenderImage>(std::move(impl)));
}

}  // namespace ombrix::ui
