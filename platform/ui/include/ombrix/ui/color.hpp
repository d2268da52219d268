#pragma once

#include <cstdint>

namespace ombrix::ui {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    friend bool operator==(const Rgba&, const Rgba&) = default;
    bool is_transparent() const { return a <= 0; }
    Rgba with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // Multiplies the alpha by `factor` (element opacity).
    Rgba fade(float factor) const { return {r, g, b, a * factor}; }
    // 0xRRGGBBAA.
    std::uint32_t to_u32() const;
    // Source-over blend of `top` onto this colour.
    Rgba blend(Rgba top) const;
};

// 0xRRGGBB, opaque.
Rgba rgb(std::uint32_t hex);
// 0xRRGGBBAA.
Rgba rgba(std::uint32_t hex);
// Hue as a fraction of a turn (0..1), saturation, lightness and alpha 0..1.
Rgba hsla(float h, float s, float l, float a);
inline Rgba black() {
    return {0, 0, 0, 1};
}
inline Rgba white() {
    return {1, 1, 1, 1};
}
inline Rgba transparent_black() {
    return {0, 0, 0, 0};
}

}  // namespace ombrix::ui
