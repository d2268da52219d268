#include "ui/boards/drawing/shape_layer.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/ui/pixel_image.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::app {

namespace {

// Whether two offsets place points at the same fraction of a pixel, so the
// picture made at one only needs moving to serve the other.
bool same_fraction(float a, float b) {
    float moved = a - b;
    return std::abs(moved - std::round(moved)) < 1e-3f;
}

}  // namespace

bool ShapeLayer::update(const Key& key, const drawing::RasterMapping& mapping,
                        const drawing::DrawingBoard& board) {
    const auto& document = board.document();
    const size_t count = document.shapes.size();
    const drawing::Point offset = mapping.offset;
    const bool same_picture = valid_ && key == key_ && count >= shapes_ &&
                              same_fraction(offset.x, offset_.x) &&
                              same_fraction(offset.y, offset_.y);
    const int dx = same_picture ? static_cast<int>(std::lround(offset.x - offset_.x)) : 0;
    const int dy = same_picture ? static_cast<int>(std::lround(offset.y - offset_.y)) : 0;
    const bool moved = dx != 0 || dy != 0;
    const bool appended = same_picture && count > shapes_;
    if (same_picture && !moved && !appended) return false;

    if (!same_picture || (moved && appended)) {
        if (raster_.width() != key.width || raster_.height() != key.height) {
            raster_ = drawing::ShapeRaster(key.width, key.height);
        } else {
            raster_.clear(raster_.whole());
        }
        raster_.stroke_shapes(document, 0, mapping, raster_.whole());
    } else if (moved) {
        // The rows uncovered at the top or bottom, then the columns
        // uncovered at the side between them: no pixel is stroked twice.
        const int w = key.width, h = key.height;
        raster_.shift(dx, dy);
        const int top = dy > 0 ? dy : 0;
        const int bottom = dy > 0 ? h : h + dy;
        raster_.stroke_shapes(
            document, 0, mapping,
            dy > 0 ? drawing::PixelRect{0, 0, w, dy} : drawing::PixelRect{0, h + dy, w, h});
        raster_.stroke_shapes(document, 0, mapping,
                              dx > 0 ? drawing::PixelRect{0, top, dx, bottom}
                                     : drawing::PixelRect{w + dx, top, w, bottom});
    } else {
        raster_.stroke_shapes(document, shapes_, mapping, raster_.whole());
    }
    valid_ = true;
    key_ = key;
    offset_ = offset;
    shapes_ = count;
    return true;
}

ShapePicturePlace shape_picture_place(ui::Bounds surface, float scale,
                                      const drawing::DrawingBoard& board) {
    ShapePicturePlace place;
    place.left = std::floor(surface.origin.x * scale);
    place.top = std::floor(surface.origin.y * scale);
    place.width =
        static_cast<int>(std::ceil((surface.origin.x + surface.size.width) * scale) - place.left);
    place.height =
        static_cast<int>(std::ceil((surface.origin.y + surface.size.height) * scale) - place.top);
    place.mapping = {.scale = std::max(board.zoom(), 0.1f) * scale,
                     .offset = {(surface.origin.x + board.pan().x) * scale - place.left,
                                (surface.origin.y + board.pan().y) * scale - place.top}};
    return place;
}

void ShapeLayer::paint(ui::Window& window, ui::Bounds bounds, const drawing::DrawingBoard& board) {
    const float scale = window.scale_factor();
    const ShapePicturePlace place = shape_picture_place(bounds, scale, board);
    if (place.width <= 0 || place.height <= 0) return;
    const Key key{.loads = board.loads(),
                  .version = board.document().version(),
                  .scale = place.mapping.scale,
                  .width = place.width,
                  .height = place.height};
    if (update(key, place.mapping, board) || !image_) {
        auto made = ui::image_from_premultiplied_argb(place.width, place.height, raster_.pixels());
        if (!made) return;
        image_ = *made;
    }
    window.paint_image(image_, {{place.left / scale, place.top / scale},
                                {static_cast<float>(place.width) / scale,
                                 static_cast<float>(place.height) / scale}});
}

}  // namespace ombrix::app
