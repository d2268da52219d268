/*
 * Rasterises a repeating pattern of small squares on the processor and keeps the finished
 * pictures, so painting a view already seen costs a lookup and one image draw. The paint call
 * reduces pan, zoom and surface to a key in device pixels and searches recent_ for it. On a miss
 * it fills a pixel buffer through paint_dot_grid, wraps it as an image and puts it in front. Both
 * eviction and the final draw rely on that order, most recently painted first.
 */
#include "ui/boards/drawing/grid_picture.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/drawing/shape_outline.hpp"
#include "ombrix/ui/pixel_image.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/boards/drawing/drawing_board_palette.hpp"

namespace ombrix::app {

namespace drawing_pal = drawing_board_palette;

namespace {

// How much of each pixel column (or row) of `size` the squares cover, as
// (index, share) in order.
std::vector<std::pair<int, float>> covered(int size, float first, float step, float dot) {
    // With size 10, first 0.5, step 4 and dot 1.5, the square from 0.5 to 2 gives (0, 0.5) and (1,
    // 1). The step must be above zero or the loop would not advance; the caller checks this. An
    // index appears twice if squares overlap.
    std::vector<std::pair<int, float>> out;
    for (float start = first; start < static_cast<float>(size); start += step) {
        const float end = start + dot;
        const int from = std::max(0, static_cast<int>(std::floor(start)));
        const int to = std::min(size, static_cast<int>(std::ceil(end)));
        for (int i = from; i < to; ++i) {
            const float share =
                std::min(static_cast<float>(i + 1), end) - std::max(static_cast<float>(i), start);
            if (share > 0) out.emplace_back(i, share);
        }
    }
    return out;
}

// `color` over `background` at `cover` (0…1), opaque.
std::uint32_t mix(std::uint32_t color, std::uint32_t background, float cover) {
    std::uint32_t out = 0xff000000u;
    for (int shift : {16, 8, 0}) {
        const float under = static_cast<float>((background >> shift) & 0xff);
        const float over = static_cast<float>((color >> shift) & 0xff);
        // The added 0.5 makes the truncating cast round to nearest: 0x45 over 0x11 at cover 68/255
        // is 17 + 52 × 0.267 = 30.87, stored as 31. A cover above 1 could spill into the
        // neighbouring channel.
        out |= static_cast<std::uint32_t>(under + (over - under) * cover + 0.5f) << shift;
    }
    return out;
}

}  // namespace

void paint_dot_grid(std::vector<std::uint32_t>& pixels, int width, int height, float first_x,
                    float first_y, float step, float dot, std::uint32_t color, std::uint32_t alpha,
                    std::uint32_t background) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const auto row_length = static_cast<std::size_t>(width);
    pixels.resize(row_length * static_cast<std::size_t>(height));
    const std::uint32_t empty = 0xff000000u | (background & 0xffffff);
    // With a zero height there is no first row, so filling one would write past the end.
    if (pixels.empty()) return;
    // The buffer may still hold an evicted picture, so each pixel is overwritten, not just those
    // under dots.
    std::fill(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(row_length), empty);
    for (int y = 1; y < height; ++y) {
        std::copy_n(pixels.begin(), row_length,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    // Written as negated comparisons so that NaN is turned away too; the plain background remains.
    if (!(step > 0) || !(dot > 0)) return;
    const auto columns = covered(width, first_x, step, dot);
    const auto rows = covered(height, first_y, step, dot);
    const float a = static_cast<float>(std::min<std::uint32_t>(alpha, 255)) / 255.0f;
    for (auto [y, row_share] : rows) {
        std::uint32_t* line = pixels.data() + static_cast<std::size_t>(y) * row_length;
        for (auto [x, column_share] : columns) {
            // For an upright square the covered area is the product of the two shares: half a
            // column and half a row cover a quarter of the pixel.
            line[x] = mix(color, background, std::min(1.0f, a * row_share * column_share));
        }
    }
}

void GridPicture::paint(ui::Window& window, ui::Bounds bounds, const drawing::DrawingBoard& board) {
    const float scale = window.scale_factor();
    const auto gx = drawing::grid_axis(board.pan().x, board.zoom());
    const auto gy = drawing::grid_axis(board.pan().y, board.zoom());
    // The picture starts on a whole device pixel; the dots keep their
    // place between pixels inside it.
    const float x = (bounds.origin.x + gx.offset) * scale;
    const float y = (bounds.origin.y + gy.offset) * scale;
    const float ix = std::floor(x);
    const float iy = std::floor(y);
    // Moving by whole pixels keeps the fractions, as 10.25 and 13.25 both leave 0.25, so the key
    // matches again. The extra column and row make up for flooring the origin.
    const Key key{.light = board.light_background(),
                  .step = gx.spacing * scale,
                  .fraction_x = x - ix,
                  .fraction_y = y - iy,
                  .width = static_cast<int>(std::ceil(bounds.size.width * scale)) + 1,
                  .height = static_cast<int>(std::ceil(bounds.size.height * scale)) + 1};
    if (key.width <= 1 || key.height <= 1 || !(key.step > 0)) return;
    auto hit = std::find_if(recent_.begin(), recent_.end(),
                            [&](const Entry& entry) { return entry.key == key; });
    if (hit == recent_.end()) {
        Entry entry{.key = key};
        if (recent_.size() >= kKept) {
            // The pixels of the least recent picture, unless a frame still
            // paints from them.
            Entry last = std::move(recent_.back());
            recent_.pop_back();
            // Dropped before the count is read, so that a share held by this entry's own image
            // does not keep the buffer from being reused.
            last.image.reset();
            if (last.pixels.use_count() == 1) entry.pixels = std::move(last.pixels);
        }
        if (!entry.pixels) entry.pixels = std::make_shared<std::vector<std::uint32_t>>();
        paint_dot_grid(*entry.pixels, key.width, key.height, key.fraction_x, key.fraction_y,
                       key.step, kDrawingGridDot * scale,
                       key.light ? drawing_pal::kLightGridDot : drawing_pal::kDarkGridDot,
                       key.light ? 0x66 : 0x44,
                       key.light ? drawing_pal::kLightBackground : drawing_pal::kDarkBackground);
        auto made = ui::image_over_pixels(key.width, key.height, entry.pixels, true);
        if (!made) return;
        entry.image = *made;
        recent_.insert(recent_.begin(), std::move(entry));
    } else {
        // Moves the hit to the front and keeps the others in order: A, B, C with a hit on C
        // becomes C, A, B.
        std::rotate(recent_.begin(), hit, hit + 1);
    }
    window.paint_image(recent_.front().image, {{ix / scale, iy / scale},
                                               {static_cast<float>(key.width) / scale,
                                                static_cast<float>(key.height) / scale}});
}

}  // namespace ombrix::app
