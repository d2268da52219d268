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
    all_changed_ = true;
}

void ShapeLayer::repaint_changes(const drawing::RasterMapping& mapping,
                                 const drawing::DrawingDocument& document) {
    const auto& shapes = document.shapes;
    // A shape moved or restyled alone since the last frame needs no search.
    const auto one =
        shapes.size() == painted_.size() ? document.changed_shape_since(version_) : std::nullopt;
    const drawing::ChangedRun run =
        one ? drawing::ChangedRun{.first = *one, .before = 1, .after = 1}
            : drawing::changed_run(painted_, shapes);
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
    changed_.insert(changed_.end(), areas.begin(), areas.end());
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
            all_changed_ = true;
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
    update(key, place.mapping, board);
    const auto& pixels = raster_.shared_pixels();
    if (tiles_.empty() || tiles_.back().area.right != place.width ||
        tiles_.back().area.bottom != place.height || tiles_scale_ != scale) {
        // Tiles only where each edge lands exactly on its device pixel
        // (a density like 1.5 puts the edges of 256 px tiles between
        // logical values, and a tile a hair too large would be resampled).
        // The painter maps them back in double precision.
        auto exact = [&](float device) {
            return static_cast<double>(device / scale) * static_cast<double>(scale) ==
                   static_cast<double>(device);
        };
        int side = kTile;
        for (int edge = 0; edge <= std::max(place.width, place.height); edge += kTile) {
            if (!exact(place.left + static_cast<float>(edge)) ||
                !exact(place.top + static_cast<float>(edge)) ||
                !exact(static_cast<float>(std::min(kTile, place.width - edge))) ||
                !exact(static_cast<float>(std::min(kTile, place.height - edge)))) {
                side = std::max(place.width, place.height);
                break;
            }
        }
        tiles_.clear();
        for (int top = 0; top < place.height; top += side) {
            for (int left = 0; left < place.width; left += side) {
                tiles_.push_back({.area = {left, top, std::min(left + side, place.width),
                                           std::min(top + side, place.height)}});
            }
        }
        tiles_scale_ = scale;
        all_changed_ = true;
    }
    auto meets = [](const drawing::PixelRect& a, const drawing::PixelRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (Tile& tile : tiles_) {
        const drawing::PixelRect& a = tile.area;
        if (tile.image && !all_changed_ &&
            std::none_of(changed_.begin(), changed_.end(),
                         [&](const drawing::PixelRect& r) { return meets(r, a); })) {
            continue;
        }
        // A new image for changed pixels, so the frame sees the change;
        // it paints from the picture's own pixels.
        auto made = ui::image_over_pixels(place.width, place.height, pixels,
                                          ui::PixelArea{.left = a.left,
                                                        .top = a.top,
                                                        .width = a.right - a.left,
                                                        .height = a.bottom - a.top});
        tile.image = made ? *made : nullptr;
    }
    all_changed_ = false;
    changed_.clear();
    for (const Tile& tile : tiles_) {
        if (!tile.image) continue;
        const drawing::PixelRect& a = tile.area;
        window.paint_image(tile.image, {{(place.left + static_cast<float>(a.left)) / scale,
                                         (place.top + static_cast<float>(a.top)) / scale},
                                        {static_cast<float>(a.right - a.left) / scale,
                                         static_cast<float>(a.bottom - a.top) / scale}});
    }
}

}  // namespace ombrix::app
