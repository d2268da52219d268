#pragma once

// The drawing board's dot grid as one opaque picture over the board's
// background, made once for a zoom, a background and a place between
// pixels and painted again while the view moves by whole pixels, instead
// of filling tens of thousands of dots each frame when zoomed out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ombrix/drawing/drawing_board.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/image.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

// Side of a grid dot, px.
inline constexpr float kDrawingGridDot = 1.5f;

// Opaque 0xffRRGGBB pixels of a `width` × `height` area of `background`
// with squares of side `dot` in `color` at `alpha` (0…255) over it, their
// top-left corners at (first_x + i × step, first_y + j × step) for every
// i, j ≥ 0: each pixel takes the colour by the share of it the squares
// cover, as an anti-aliased fill of them would. Written into `pixels`,
// resized to fit.
void paint_dot_grid(std::vector<std::uint32_t>& pixels, int width, int height, float first_x,
                    float first_y, float step, float dot, std::uint32_t color, std::uint32_t alpha,
                    std::uint32_t background);

class GridPicture {
public:
    // Paints the surface `bounds` in the board's background with its dot
    // grid: 1.5 px squares at the offsets and spacing of
    // `drawing::grid_axis`, 45475a at alpha 44 on the dark background and
    // 9ca0b0 at alpha 66 on the light one. The picture may reach past the
    // surface; the caller clips it.
    void paint(ui::Window& window, ui::Bounds bounds, const drawing::DrawingBoard& board);

private:
    struct Key {
        bool light = false;
        float step = 0;  // device px
        float fraction_x = 0;
        float fraction_y = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Entry {
        Key key;
        std::shared_ptr<std::vector<std::uint32_t>> pixels;
        std::shared_ptr<const ui::RenderImage> image;
    };
    // A drag that pans by whole pixels at a step between pixels comes back
    // to a few places between pixels in turn; these many pictures are kept,
    // the most recently painted first. The pixels of the one let go are
    // used again when nothing paints from them any more.
    static constexpr std::size_t kKept = 6;
    std::vector<Entry> recent_;
};

}  // namespace ombrix::app
