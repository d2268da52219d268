/*
 * Works out where the grid's dots fall for a pan and zoom, turns them into pixels and paints the
 * result as one image. Painting splits the grid's start into a whole device pixel, which only
 * places the image, and a fraction, which is part of the lookup key. On a miss the dots are
 * rasterised, laid over the background and stored at the front of a short list ordered by last
 * use.
 */
#include "ui/boards/canvas/dot_grid.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/boards/canvas/canvas_board_palette.hpp"

namespace ombrix::app {

namespace {

// How much of each pixel column (or row) the dots cover: (index, share).
std::vector<std::pair<int, float>> covered_spans(int size, float first, float step, float dot) {
    // With size 4, first 0.5 and dot 1.8 the first dot spans 0.5 to 2.3, giving (0, 0.5), (1, 1.0)
    // and (2, 0.3).
    std::vector<std::pair<int, float>> out;
    for (float start = first; start < static_cast<float>(size); start += step) {
        float end = start + dot;
        int from = std::max(0, static_cast<int>(std::floor(start)));
        int to = std::min(size, static_cast<int>(std::ceil(end)));
        for (int i = from; i < to; ++i) {
            float share =
                std::min(static_cast<float>(i + 1), end) - std::max(static_cast<float>(i), start);
            if (share > 0) out.emplace_back(i, share);
        }
    }
    return out;
}

}  // namespace

std::pair<float, float> grid_offset_and_step(float pan, float zoom) {
    // Small zooms stop at 12, which also keeps the fmod divisor above zero.
    float step = std::max(zoom * canvas::kSnapStep, 12.0f);
    // fmod keeps the sign of pan, so a step is added before the outer one: pan -30 with step 28
    // gives -2, then 26.
    float offset = std::fmod(step + std::fmod(pan, step), step);
    return {offset, step};
}

std::vector<std::uint32_t> rasterize_dot_grid(int width, int height, float first_x, float first_y,
                                              float step, float dot, canvas::Rgb color,
                                              std::uint32_t alpha) {
    // A negative size becomes 0 before the cast; cast directly it would ask for a huge buffer.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(std::max(0, width)) *
                                          static_cast<std::size_t>(std::max(0, height)),
                                      0u);
    // A step of zero would keep covered_spans looping forever.
    if (width <= 0 || height <= 0 || step <= 0 || dot <= 0) return pixels;
    auto columns = covered_spans(width, first_x, step, dot);
    auto rows = covered_spans(height, first_y, step, dot);
    const float a = static_cast<float>(std::min<std::uint32_t>(alpha, 255)) / 255.0f;
    const float r = static_cast<float>((color >> 16) & 0xff);
    const float g = static_cast<float>((color >> 8) & 0xff);
    const float b = static_cast<float>(color & 0xff);
    for (auto [y, row_share] : rows) {
        std::uint32_t* line = pixels.data() + static_cast<std::size_t>(y) * width;
        for (auto [x, column_share] : columns) {
            // One factor scales alpha and colour alike, which keeps the pixel premultiplied: alpha
            // 88 on a half-covered pixel is stored as 44.
            float cover = std::min(1.0f, a * row_share * column_share);
            auto channel = [&](float v) {
                return static_cast<std::uint32_t>(std::lround(v * cover));
            };
            line[x] = channel(255.0f) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    return pixels;
}

void blend_over(std::vector<std::uint32_t>& pixels, canvas::Rgb background) {
    for (std::uint32_t& p : pixels) {
        const std::uint32_t keep = 255 - (p >> 24);
        auto channel = [&](int shift) {
            std::uint32_t under = (background >> shift) & 0xff;
            std::uint32_t over = (p >> shift) & 0xff;
            // Adding 127 rounds to nearest, and the cap stops a channel from carrying into the
            // next one.
            return std::min<std::uint32_t>(255, over + (under * keep + 127) / 255) << shift;
        };
        p = 0xff000000u | channel(16) | channel(8) | channel(0);
    }
}

void DotGridCache::paint(ui::Window& window, ui::Bounds bounds, canvas::Point pan, float zoom,
                         canvas::Rgb background) {
    const float scale = window.scale_factor();
    auto [ox, step] = grid_offset_and_step(pan.x, zoom);
    auto [oy, step_y] = grid_offset_and_step(pan.y, zoom);
    (void)step_y;  // the same step on both axes
    // The picture starts on a whole device pixel; the dots keep their
    // sub-pixel place inside it.
    const float gx = (bounds.origin.x + ox) * scale;
    const float gy = (bounds.origin.y + oy) * scale;
    const float ix = std::floor(gx);
    const float iy = std::floor(gy);
    Key key{.background = background,
            .step = step * scale,
            .fraction_x = gx - ix,
            .fraction_y = gy - iy,
            .width = static_cast<int>(std::ceil(bounds.size.width * scale)) + 1,
            .height = static_cast<int>(std::ceil(bounds.size.height * scale)) + 1};
    if (key.width <= 1 || key.height <= 1) return;
    auto hit = std::find_if(recent_.begin(), recent_.end(),
                            [&](const auto& entry) { return entry.first == key; });
    std::shared_ptr<const ui::RenderImage> image;
    if (hit != recent_.end()) {
        // Taken before the rotate, after which `hit` refers to a different entry.
        image = hit->second;
        std::rotate(recent_.begin(), hit, hit + 1);
    } else {
        auto pixels =
            rasterize_dot_grid(key.width, key.height, key.fraction_x, key.fraction_y, key.step,
                               kGridDotSide * scale, canvas_board_palette::kGridDot, 0x58);
        blend_over(pixels, background);
        auto made = ui::image_from_premultiplied_argb(key.width, key.height, pixels);
        if (!made) return;
        image = *made;
        recent_.insert(recent_.begin(), {key, image});
        // The last entry is the one unused for longest.
        if (recent_.size() > kKept) recent_.pop_back();
    }
    // Dividing by the scale maps each image pixel onto one device pixel.
    window.paint_image(
        image, {{ix / scale, iy / scale},
                {static_cast<float>(key.width) / scale, static_cast<float>(key.height) / scale}});
}

}  // namespace ombrix::app
