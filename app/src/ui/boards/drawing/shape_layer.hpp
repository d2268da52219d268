#pragma once

// The drawing's committed shapes as one picture in device pixels, kept by
// the board between frames so a frame only paints the picture, the shape
// being dragged out and the selection frame. The picture is made again when
// another drawing is loaded, the zoom, the screen's density or the
// surface's size change, or the view moves by a fraction of a pixel; a move
// by whole pixels moves the picture and strokes only the uncovered edge,
// and a change of a few shapes paints again only the pixels those shapes
// reached before and reach now, and the screen under the tiles of the
// picture holding them.

#include <cstdint>
#include <memory>
#include <vector>

#include "ombrix/drawing/drawing_board.hpp"
#include "ombrix/drawing/shape_raster.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/image.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

// Where the picture of a board's shapes lies on a surface: its device
// pixels and where drawing points land in it.
struct ShapePicturePlace {
    float left = 0;  // device px of the window
    float top = 0;
    int width = 0;
    int height = 0;
    drawing::RasterMapping mapping;
};

// The picture starts on the whole device pixel at or before the surface's
// corner and covers the surface; drawing points land where the board shows
// them (pan, then zoom at least 0.1, times the screen's `scale`).
ShapePicturePlace shape_picture_place(ui::Bounds surface, float scale,
                                      const drawing::DrawingBoard& board);

class ShapeLayer {
public:
    // Paints the picture of the board's shapes (but text labels) over the
    // surface `bounds`, bringing it up to date first. The picture starts on
    // a whole device pixel and spans the surface.
    void paint(ui::Window& window, ui::Bounds bounds, const drawing::DrawingBoard& board);

    // The picture as last painted.
    const drawing::ShapeRaster& raster() const { return raster_; }

private:
    struct Key {
        uint64_t loads = 0;
        float scale = 0;  // device px per drawing px
        int width = 0;
        int height = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Brings the picture to `key`, `mapping` and the drawing's shapes;
    // false when it was already there.
    bool update(const Key& key, const drawing::RasterMapping& mapping,
                const drawing::DrawingBoard& board);
    // Makes the whole picture of the drawing.
    void make_whole(const drawing::RasterMapping& mapping,
                    const drawing::DrawingDocument& document);
    // Paints again where the shapes that differ from `painted_` were and
    // are; the whole picture when they are many or reach most of it.
    void repaint_changes(const drawing::RasterMapping& mapping,
                         const drawing::DrawingDocument& document);

    bool valid_ = false;
    Key key_;
    drawing::Point offset_;
    // The shapes the picture shows, and the drawing's version then.
    std::vector<drawing::DrawShape> painted_;
    uint64_t version_ = 0;
    drawing::ShapeRaster raster_;
    // The picture is painted in tiles of `kTile` device pixels a side, each
    // an image over the picture's own pixels, made again only when pixels
    // in it changed: a frame that moves one shape repaints the screen under
    // a few tiles only.
    static constexpr int kTile = 256;
    struct Tile {
        drawing::PixelRect area;
        std::shared_ptr<const ui::RenderImage> image;
    };
    std::vector<Tile> tiles_;
    float tiles_scale_ = 0;  // the screen's density the tiles were laid for
    // The pixels changed since the tiles' images were made: all of them,
    // or those in `changed_`.
    bool all_changed_ = true;
    std::vector<drawing::PixelRect> changed_;
};

}  // namespace ombrix::app
