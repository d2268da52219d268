#include "ui/boards/drawing/shape_layer.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/drawing/picture_changes.hpp"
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

void ShapeLayer::make_whole(const drawing::RasterMapping& mapping,
                            const drawing::DrawingDocument& document) {
    if (raster_.width() != key_.width || raster_.height() != key_.height) {
        raster_ = drawing::ShapeRaster(key_.width, key_.height);
    } else {
        raster_.clear(raster_.whole());
    }
    raster_.stroke_shapes(document, 0, mapping, raster_.whole());
    painted_ = document.shapes;
}

void ShapeLayer::repaint_changes(const drawing::RasterMapping& mapping,
                                 const drawing::DrawingDocument& document) {
    const auto& shapes = document.shapes;
    const drawing::ChangedRun run = drawing::changed_run(painted_, shapes);
    if (run.empty()) return;
    // Past this many changed shapes, or when their pixels are most of the
    // picture, the whole picture made on the helper threads costs less.
    constexpr size_t kMostChanged = 256;
    bool whole = run.before + run.after > kMostChanged;
    std::vector<drawing::PixelRect> areas;
    if (!whole) {
        areas = drawing::changed_pixels(painted_, shapes, run, mapping, key_.width, key_.height);
        whole = drawing::pixel_count(areas) * 2 >
                static_cast<size_t>(key_.width) * static_cast<size_t>(key_.height);
    }
    if (whole) {
        make_whole(mapping, document);
        return;
    }
    raster_.repaint(document, mapping, areas);
    const auto first = static_cast<std::ptrdiff_t>(run.first);
    painted_.erase(painted_.begin() + first,
                   painted_.begin() + first + static_cast<std::ptrdiff_t>(run.before));
    painted_.insert(painted_.begin() + first, shapes.begin() + first,
                    shapes.begin() + first + static_cast<std::ptrdiff_t>(run.after));
}

bool ShapeLayer::update(const Key& key, const drawing::RasterMapping& mapping,
                        const drawing::DrawingBoard& board) {
    const auto& document = board.document();
    const drawing::Point offset = mapping.offset;
    const bool same_picture = valid_ && key == key_ && same_fraction(offset.x, offset_.x) &&
                              same_fraction(offset.y, offset_.y);
    const int dx = same_picture ? static_cast<int>(std::lround(offset.x - offset_.x)) : 0;
    const int dy = same_picture ? static_cast<int>(std::lround(offset.y - offset_.y)) : 0;
    const bool moved = dx != 0 || dy != 0;
    // Shapes changed in place count a new version; added and removed ones
    // change the count as well.
    const bool changed =
        document.version() != version_ || document.shapes.size() != painted_.size();
    if (same_picture && !moved && !changed) return false;

    key_ = key;
    if (!same_picture) {
        make_whole(mapping, document);
    } else {
        if (moved) {
            // The rows uncovered at the top or bottom, then the columns
            // uncovered at the side between them: no pixel is stroked
            // twice. The rest shows the shapes as they were, moved.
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
        }
        if (changed) repaint_changes(mapping, document);
    }
    valid_ = true;
    offset_ = offset;
    version_ = document.version();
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
                  .scale = place.mapping.scale,
                  .width = place.width,
                  .height = place.height};
    if (update(key, place.mapping, board) || !image_) {
        // The image is painted from the picture's own pixels; a change
        // of them makes a new image, so the frame sees it.
        auto made = ui::image_over_pixels(place.width, place.height, raster_.shared_pixels());
        if (!made) return;
        image_ = *made;
    }
    window.paint_image(image_, {{place.left / scale, place.top / scale},
                                {static_cast<float>(place.width) / scale,
                                 static_cast<float>(place.height) / scale}});
}

}  // namespace ombrix::app
