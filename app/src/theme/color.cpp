/*
 * Unpacks packed colour integers into float channels and converts them to hue, saturation and
 * lightness.
 */
#include "theme/color.hpp"

#include <algorithm>
#include <cmath>

namespace ombrix::app {

Hsla hsla_from_rgb(uint32_t rgb, float alpha) {
    Rgbaf c = rgbaf_from_rgb(rgb);
    float max = std::max({c.r, c.g, c.b});
    float min = std::min({c.r, c.g, c.b});
    float l = (max + min) / 2.0f;
    float d = max - min;
    Hsla out{0.0f, 0.0f, l, alpha};
    // Greys leave here with hue and saturation 0; going on would divide by zero.
    if (d == 0.0f) return out;
    out.s = l > 0.5f ? d / (2.0f - max - min) : d / (max + min);
    float h;
    if (max == c.r) {
        // Adding 6 keeps the hue from going negative: 0xf38ba8 gives -29/104 + 6 = 5.72, or about
        // 343 degrees.
        h = (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f);
    } else if (max == c.g) {
        h = (c.b - c.r) / d + 2.0f;
    } else {
        h = (c.r - c.g) / d + 4.0f;
    }
    out.h = h * 60.0f;
    return out;
}

Rgbaf rgbaf_from_rgb(uint32_t rgb) {
    return Rgbaf{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

Rgbaf rgbaf_from_rgba(uint32_t rgba) {
    // The shift drops the alpha byte: 0x89b4fa44 becomes 0x89b4fa, with alpha 0x44 / 255, about
    // 0.27.
    Rgbaf c = rgbaf_from_rgb(rgba >> 8);
    c.a = static_cast<float>(rgba & 0xFF) / 255.0f;
    return c;
}

}  // namespace ombrix::app
