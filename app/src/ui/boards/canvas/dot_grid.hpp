#pragma once

// The board's dot grid, painted as one picture: the dots are rasterised
// here once for a zoom and sub-pixel offset and the picture is reused while
// the board pans, instead of filling thousands of small squares each frame.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/canvas/point.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/image.hpp"
#include "ombrix/ui/pixel_image.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

// Side of a grid dot, in pixels.
inline constexpr float kGridDotSide = 1.8f;

// The dot grid's first offset and step along one axis: the step is
// max(zoom × 28, 12) px and the offset lies in [0, step).
std::pair<float, float> grid_offset_and_step(float pan, float zoom);

// Premultiplied 0xAARRGGBB pixels of a `width` × `height` area holding
// squares of side `dot` whose top-left corners are at (first_x + i × step,
// first_y + j × step) for every i, j ≥ 0, in `color` at `alpha` (0…255).
// Each pixel takes the colour in proportion to the area of it the squares
// cover, as an anti-aliased fill of those squares would.
std::vector<std::uint32_t> rasterize_dot_grid(int width, int height, float first_x, float first_y,
                                              float step, float dot, canvas::Rgb color,
                                              std::uint32_t alpha);

// Blends premultiplied 0xAARRGGBB `pixels` over the opaque `background`
// in place: every pixel becomes opaque.
void blend_over(std::vector<std::uint32_t>& pixels, canvas::Rgb background);

// The grid pictures of recent frames, kept by the board between frames so
// a pan at one zoom paints the same picture again.
class DotGridCache {
public:
    // Paints the surface `bounds` in `background` with the dot grid for
    // this pan and zoom: 1.8 px squares of 0x45475a at alpha 0x58 every
    // max(zoom × 28, 12) px from the offsets of grid_offset_and_step, as
    // one opaque picture, clipped by the caller to the surface.
    void paint(ui::Window& window, ui::Bounds bounds, canvas::Point pan, float zoom,
               canvas::Rgb background);

private:
    struct Key {
        canvas::Rgb background = 0;
        float step = 0;  // device pixels
        float fraction_x = 0;
        float fraction_y = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    static constexpr std::size_t kKept = 4;
    std::vector<std::pair<Key, std::shared_ptr<const ui::RenderImage>>> recent_;
};

}  // namespace ombrix::app
