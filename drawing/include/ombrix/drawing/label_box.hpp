#pragma once

// The box behind a text label on the board as a small picture in device
// pixels: a rounded rectangle filled in one colour with a border of another
// along the inside of its edge, anti-aliased. The board paints labels by
// the hundred when zoomed out, and a kept picture of each look is far
// cheaper to paint than filling and stroking rounded outlines.

#include <cstdint>
#include <vector>

#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

// A label box in device pixels; colours 0xAARRGGBB, not premultiplied.
struct LabelBoxLook {
    float width = 0.0f;
    float height = 0.0f;
    float radius = 0.0f;  // of the outer corners, at most half the shorter side
    float border = 0.0f;  // inside the edge
    uint32_t fill = 0;
    uint32_t border_color = 0;

    friend bool operator==(const LabelBoxLook&, const LabelBoxLook&) = default;
};

// The picture: `width` × `height` premultiplied 0xAARRGGBB pixels, row
// after row.
struct LabelBoxPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The box with its corner `offset` (each part in [0, 1)) px right of and
// below the picture's corner, which is ceil(offset + size) px wide and high
// (at least 1 × 1). The border is painted over the fill; a pixel takes each
// by the share of it they cover. Sizes below 0 count as 0.
LabelBoxPicture paint_label_box(const LabelBoxLook& look, Point offset);

}  // namespace ombrix::drawing
