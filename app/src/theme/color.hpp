#pragma once

#include <cstdint>

namespace ombrix::app {

// Hue in degrees 0..360, saturation, lightness and alpha in 0..1.
struct Hsla {
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
    float a = 1.0f;

    friend bool operator==(const Hsla&, const Hsla&) = default;
};

// 0xRRGGBB with the given alpha, as hue, saturation and lightness.
Hsla hsla_from_rgb(uint32_t rgb, float alpha = 1.0f);

// Channels of 0xRRGGBB and 0xRRGGBBAA values as 0..1 floats.
struct Rgbaf {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};
Rgbaf rgbaf_from_rgb(uint32_t rgb);
Rgbaf rgbaf_from_rgba(uint32_t rgba);

}  // namespace ombrix::app
