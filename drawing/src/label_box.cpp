// A label box from the signed distance of each pixel's centre to the box's
// rounded outline (negative inside): the fill covers a pixel by how much of
// it lies inside the outline, the border by how much of it lies inside the
// band of the border's width along the inside of the edge.

#include "ombrix/drawing/label_box.hpp"

#include <algorithm>
#include <cmath>

namespace ombrix::drawing {

namespace {

// Signed distance from (x, y) to a rounded rectangle centred at the origin
// with half sizes (hx, hy) and corner radius r.
float rounded_box_distance(float x, float y, float hx, float hy, float r) {
    const float qx = std::abs(x) - (hx - r);
    const float qy = std::abs(y) - (hy - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// The share of a pixel `distance` from a straight edge (negative inside)
// lying inside.
float inside_share(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

struct Premultiplied {
    float a, r, g, b;
};

Premultiplied premultiply(uint32_t argb, float share) {
    const float a = static_cast<float>(argb >> 24) / 255.0f * share;
    return {a, static_cast<float>((argb >> 16) & 0xff) * a,
            static_cast<float>((argb >> 8) & 0xff) * a, static_cast<float>(argb & 0xff) * a};
}

uint32_t to_pixel(const Premultiplied& p) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return byte(p.a * 255.0f) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b);
}

}  // namespace

LabelBoxPicture paint_label_box(const LabelBoxLook& look, Point offset) {
    const float width = std::max(look.width, 0.0f);
    const float height = std::max(look.height, 0.0f);
    LabelBoxPicture picture;
    picture.width = std::max(1, static_cast<int>(std::ceil(offset.x + width)));
    picture.height = std::max(1, static_cast<int>(std::ceil(offset.y + height)));
    picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
                          0u);
    const float hx = width / 2.0f, hy = height / 2.0f;
    const float radius = std::clamp(look.radius, 0.0f, std::min(hx, hy));
    const float border = std::clamp(look.border, 0.0f, std::min(hx, hy));
    // The border's band: between the outline and the outline moved in by
    // the border's width (whose corners are rounder by as much less).
    const float inner_radius = std::max(radius - border, 0.0f);
    const float cx = offset.x + hx, cy = offset.y + hy;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f - cx;
            const float py = static_cast<float>(y) + 0.5f - cy;
            const float outer = inside_share(rounded_box_distance(px, py, hx, hy, radius));
            if (outer <= 0.0f) continue;
            float band = 0.0f;
            if (border > 0.0f) {
                const float inner = inside_share(
                    rounded_box_distance(px, py, hx - border, hy - border, inner_radius));
                band = std::max(outer - inner, 0.0f);
            }
            const Premultiplied fill = premultiply(look.fill, outer);
            const Premultiplied edge = premultiply(look.border_color, band);
            const float under = 1.0f - edge.a;
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(x)] =
                to_pixel({edge.a + fill.a * under, edge.r + fill.r * under, edge.g + fill.g * under,
                          edge.b + fill.b * under});
        }
    }
    return picture;
}

}  // namespace ombrix::drawing
