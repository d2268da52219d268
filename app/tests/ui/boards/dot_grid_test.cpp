// The board's dot grid picture: each pixel takes the dot colour in
// proportion to the area the dots cover of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/boards/canvas/dot_grid.hpp"

namespace ombrix::app::dot_grid_test {
namespace {

// The expected values are premultiplied: a pixel's colour bytes shrink with its alpha. Half cover
// of 102030 gives alpha 0x80 and colour 081018, and at alpha 0x58 the red is 16 * 88 / 255 = 5.5,
// rounded to 06.
TEST(DotGridTest, PixelsTakeTheCoveredShareOfTheColour) {
    struct Pixel {
        int x, y;
        std::uint32_t argb;
    };
    struct Grid {
        float first_x, first_y, step, dot;
    };
    struct Case {
        const char* name;
        Grid grid;
        std::uint32_t alpha;
        std::vector<Pixel> painted;  // every other pixel stays clear
    } cases[] = {
        {"a square on whole pixels",
         {0, 0, 10, 2},
         255,
         {{0, 0, 0xff102030}, {1, 0, 0xff102030}, {0, 1, 0xff102030}, {1, 1, 0xff102030}}},
        {"half a pixel to the right",
         {0.5f, 0, 10, 1},
         255,
         {{0, 0, 0x80081018}, {1, 0, 0x80081018}}},
        {"repeats every step on both axes",
         {1, 2, 4, 1},
         255,
         {{1, 2, 0xff102030}, {5, 2, 0xff102030}, {1, 6, 0xff102030}, {5, 6, 0xff102030}}},
        {"the colour's own alpha", {0, 0, 10, 1}, 0x58, {{0, 0, 0x58060b11}}},
        {"a dot past the edge is cut",
         {6.5f, 6.5f, 10, 2},
         255,
         {{6, 6, 0x4004080c}, {7, 6, 0x80081018}, {6, 7, 0x80081018}, {7, 7, 0xff102030}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is smaller than a step of 10, so those cases show a single dot, while a step
        // of 4 fits twice on each axis. The dot at 6.5 with size 2 would reach 8.5; it covers a
        // quarter of pixel (6, 6) and all of (7, 7), and the rest is cut off.
        constexpr int kWidth = 8, kHeight = 8;
        const Grid& g = c.grid;
        auto pixels = rasterize_dot_grid(kWidth, kHeight, g.first_x, g.first_y, g.step, g.dot,
                                         0x102030, c.alpha);
        // This stops the test before the loops below index a picture of the wrong size.
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
        std::vector<std::uint32_t> expected(pixels.size(), 0u);
        for (const Pixel& p : c.painted) expected[p.y * kWidth + p.x] = p.argb;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                EXPECT_EQ(pixels[y * kWidth + x], expected[y * kWidth + x]) << x << "," << y;
            }
        }
    }
}

// Pixels are premultiplied, so blending adds the background's remaining share to them. For
// 0x80081018 over 1e1e2e the red is 8 + 30 * 127 / 255 = 22.9, stored as 0x17, and the alpha
// becomes 0xff.
TEST(DotGridTest, PixelsBlendedOverTheBackgroundBecomeOpaque) {
    struct Case {
        std::uint32_t pixel, expected;
    } cases[] = {
        {0x00000000, 0xff1e1e2e},  // clear: the background
        {0xff102030, 0xff102030},  // opaque: itself
        {0x80081018, 0xff171f2f},  // half: half of each
        {0x58060b11, 0xff1a1f2f},  // the grid's own alpha
    };
    std::vector<std::uint32_t> pixels;
    for (const Case& c : cases) pixels.push_back(c.pixel);
    blend_over(pixels, 0x1e1e2e);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i], cases[i].expected) << std::hex << cases[i].pixel;
    }
}

// The step is 28 times the zoom but at least 12: zoom 0.2 would give 5.6 and yields 12. The offset
// is the pan wrapped into one step and stays non-negative, so a pan of -30 gives 26 and not -2.
TEST(DotGridTest, OffsetAndStepFollowPanAndZoom) {
    struct Case {
        float pan, zoom, offset, step;
    } cases[] = {
        {0, 1, 0, 28},    {30, 1, 2, 28}, {-30, 1, 26, 28},
        {5, 0.2f, 5, 12}, {0, 2, 0, 56},  {-0.5f, 1, 27.5f, 28},
    };
    for (const auto& c : cases) {
        auto [offset, step] = grid_offset_and_step(c.pan, c.zoom);
        EXPECT_FLOAT_EQ(offset, c.offset) << c.pan << " @ " << c.zoom;
        EXPECT_FLOAT_EQ(step, c.step) << c.pan << " @ " << c.zoom;
    }
}

}  // namespace
}  // namespace ombrix::app::dot_grid_test
