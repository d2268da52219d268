/*
 * Paints label boxes with paint_label_box and checks single pixels of the result, which are
 * premultiplied ARGB. One look is painted on whole pixels and again shifted by half a pixel, where
 * edge colours become blends; odd sizes are checked for picture dimensions only.
 */
#include "ombrix/drawing/label_box.hpp"

#include <gtest/gtest.h>

namespace label_box_test {

namespace {

using namespace ombrix::drawing;

// Rows follow each other without padding. The stride is the picture's own width, not the look's,
// because an offset can add a column. There is no range check, so x and y must lie inside the
// picture.
uint32_t at(const LabelBoxPicture& p, int x, int y) {
    return p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
}

// 0x80 white fill, opaque red border of one pixel, corners of four.
const LabelBoxLook kLook{.width = 40,
                         .height = 20,
                         .radius = 4,
                         .border = 1,
                         .fill = 0x80ffffff,
                         .border_color = 0xffff0000};

TEST(LabelBoxTest, FillBorderAndCorners) {
    auto p = paint_label_box(kLook, {0, 0});
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 20);
    struct Case {
        const char* where;
        int x, y;
        uint32_t pixel;
    } cases[] = {
        {"inside: the fill, premultiplied", 20, 10, 0x80808080},
        {"top edge: the border", 20, 0, 0xffff0000},
        {"left edge", 0, 10, 0xffff0000},
        {"right edge", 39, 10, 0xffff0000},
        {"just inside the border", 20, 1, 0x80808080},
        {"outside the rounded corner", 0, 0, 0},
        {"outside the other corners", 39, 19, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(at(p, c.x, c.y), c.pixel) << c.where;
    // Along a corner's curve the border is partly covered.
    uint32_t curve = at(p, 1, 1);
    EXPECT_GT(curve >> 24, 0x20u);
    EXPECT_LT(curve >> 24, 0xffu);
}

TEST(LabelBoxTest, AnOffsetOfHalfAPixelSharesTheEdges) {
    auto p = paint_label_box(kLook, {0.5f, 0.0f});
    ASSERT_EQ(p.width, 41);
    // Columns 0 and 40 are half covered by the box: half the border over
    // half the fill.
    for (int x : {0, 40}) {
        // Border at half cover gives alpha 0x80, and fill at half cover 0x40, of which half shows
        // through: 0x80 + 0x20 = 0xa0. Blue comes from the fill alone, hence 0x20.
        uint32_t edge = at(p, x, 10);
        EXPECT_NEAR(static_cast<int>(edge >> 24), 0xa0, 1) << x;
        EXPECT_NEAR(static_cast<int>((edge >> 16) & 0xff), 0xa0, 1) << x;
        EXPECT_NEAR(static_cast<int>(edge & 0xff), 0x20, 1) << x;
    }
    // Column 1 has half border over half fill.
    uint32_t mixed = at(p, 1, 10);
    // Here the fill covers the whole pixel, so alpha is 0x80 + 0x80 / 2, about 0xc0.
    EXPECT_NEAR(static_cast<int>(mixed >> 24), 0xff - 0x40, 2);
}

TEST(LabelBoxTest, DegenerateLooksAreSafe) {
    struct Case {
        LabelBoxLook look;
        int width, height;
    } cases[] = {
        {{.width = 0, .height = 0, .radius = 4, .border = 1, .fill = 0xffffffff}, 1, 1},
        {{.width = -5, .height = 8, .radius = 40, .border = 30, .fill = 0xffffffff}, 1, 8},
        {{.width = 6, .height = 6, .radius = 40, .border = 30, .fill = 0xffffffff}, 6, 6},
    };
    // Widths and heights below 1 become 1, so there is at least one pixel, and a radius or border
    // larger than the box leaves the picture size alone.
    for (const auto& c : cases) {
        auto p = paint_label_box(c.look, {0, 0});
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.pixels.size(), static_cast<size_t>(c.width * c.height));
    }
}

}  // namespace
}  // namespace label_box_test
