#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ombrix/ui/image.hpp"

namespace ombrix::ui {

struct RenderImage::Impl {
    QImage raster;
    std::unique_ptr<QSvgRenderer> svg;
    Size size;

    struct Key {
        int w, h;
        std::uint32_t tint;
        bool tinted;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Rasterised copies at device sizes (SVG, scaled rasters, tinted icons).
    mutable std::vector<std::pair<Key, QImage>> cache;
    // The image at w×h device pixels, tinted with 0xRRGGBBAA when given.
    const QImage& rasterized(int w, int h, std::optional<std::uint32_t> tint) const;
};

}  // namespace ombrix::ui
