/*
 * Converts colors between packed integers, HSLA and float channels in 0 to 1, and composites one
 * over another. Alpha is straight, not premultiplied.
 */
#include "ombrix/ui/color.hpp"

#include <algorithm>
#include <cmath>

namespace ombrix::ui {

namespace {
float channel(std::uint32_t hex, int shift) {
    return static_cast<float>((hex >> shift) & 0xff) / 255.0f;
}
std::uint32_t byte(float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Rgba rgb(std::uint32_t hex) {
    return {channel(hex, 16), channel(hex, 8), channel(hex, 0), 1.0f};
}

Rgba rgba(std::uint32_t hex) {
    return {channel(hex, 24), channel(hex, 16), channel(hex, 8), channel(hex, 0)};
}

// Hue counts in turns and wraps, so 1.25 and -0.75 both mean 0.25. At h = 0.5, hp is 3 and x
// equals c, which gives equal green and blue: cyan.
Rgba hsla(float h, float s, float l, float a) {
    h = h - std::floor(h);
    s = std::clamp(s, 0.0f, 1.0f);
    l = std::clamp(l, 0.0f, 1.0f);
    float c = (1 - std::abs(2 * l - 1)) * s;
    float hp = h * 6;
    float x = c * (1 - std::abs(std::fmod(hp, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    if (hp < 1)
        r = c, g = x;
    else if (hp < 2)
        r = x, g = c;
    else if (hp < 3)
        g = c, b = x;
    else if (hp < 4)
        g = x, b = c;
    else if (hp < 5)
        r = x, b = c;
    else
        r = c, b = x;
    float m = l - c / 2;
    return {r + m, g + m, b + m, std::clamp(a, 0.0f, 1.0f)};
}

std::uint32_t Rgba::to_u32() const {
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | byte(a);
}

Rgba Rgba::blend(Rgba top) const {
    // Source-over. The mix is divided by the resulting alpha because channels are stored
    // unpremultiplied; the early return keeps that division away from zero.
    float out_a = top.a + a * (1 - top.a);
    if (out_a <= 0) return transparent_black();
    auto mixc = [&](float t, float bot) { return (t * top.a + bot * a * (1 - top.a)) / out_a; };
    return {mixc(top.r, r), mixc(top.g, g), mixc(top.b, b), out_a};
}

}  // namespace ombrix::ui
