#include "ombrix/ui/pixel_image.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "image_internal.hpp"

namespace ombrix::ui {

core::Result<std::shared_ptr<const RenderImage>> image_from_premultiplied_argb(
    int width, int height, const std::vector<std::uint32_t>& pixels) {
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
    if (!pixels || width <= 0 || height <= 0 ||
        pixels->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return core::fail(fmt::format("{} pixels do not make a {}×{} image",
                                      pixels ? pixels->size() : 0, width, height));
    }
    auto impl = std::make_unique<RenderImage::Impl>();
    const auto* bits = reinterpret_cast<const uchar*>(pixels->data());
    auto* kept = new std::shared_ptr<const std::vector<std::uint32_t>>(std::move(pixels));
    impl->raster = QImage(bits, width, height, static_cast<qsizetype>(width) * 4,
                          opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                          &release_pixels, kept);
    impl->size = {static_cast<float>(width), static_cast<float>(height)};
    return std::shared_ptr<const RenderImage>(std::make_shared<RenderImage>(std::move(impl)));
}

}  // namespace ombrix::ui
