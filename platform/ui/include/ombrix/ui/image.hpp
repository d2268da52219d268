#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/geometry.hpp"

namespace ombrix::ui {

// A decoded image ready to paint: a raster (png, jpg, gif first frame,
// webp, bmp) or an SVG document drawn at whatever size it is shown.
class RenderImage {
public:
    struct Impl;

    static core::Result<std::shared_ptr<const RenderImage>> load(const std::string& path);
    // Decodes encoded bytes; `format_hint` is an extension such as "png"
    // or empty to sniff.
    static core::Result<std::shared_ptr<const RenderImage>> decode(
        std::string_view bytes, std::string_view format_hint = {});

    explicit RenderImage(std::unique_ptr<Impl> impl);
    ~RenderImage();

    // Natural size in logical pixels.
    Size size() const;
    bool is_svg() const;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Where an image of `natural` size goes inside `box`, scaled to fit
// (aspect kept) and centred.
Bounds fit_image(Size natural, const Bounds& box);

}  // namespace ombrix::ui
