#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::canvas {

// Appends a 32-bit float as the canvas files write it: the shortest decimal
// that reads back to the same float, in plain notation when its magnitude
// is 0 or in [1e-6, 1e13), a whole value without a fraction so that JSON
// Canvas readers see an integer ("260", "-300", "-12.5", "0.25"), else in
// exponent notation ("1e+13").
// Infinities become ±3.4028235e+38 and NaN 0.0, so the text always reads
// back as a number.
void append_canvas_float(std::string& out, float value);

// The same text written at `out`, which has room for kCanvasFloatRoom
// bytes; returns the end of the text.
inline constexpr std::size_t kCanvasFloatRoom = 48;
char* write_canvas_float(char* out, float value);

// The shortest decimal that reads back to the same double, in plain
// notation without exponent and without a trailing ".0" ("2", "1.5",
// "1000", "0.00025"). Precondition: the value is finite.
std::string plain_decimal(double value);

// A number written with a fixed number of decimals (0 or 1), as fmt's
// "{:.0f}" / "{:.1f}" write it: the exact value rounded to nearest, exact
// halves to even, "-" kept on a negative value that rounds to zero. The
// value is first clamped to the 32-bit float range (±3.4028235e38), NaN
// written as 0, so an export never holds "inf" or "nan" that readers
// refuse. Faster than fmt for the coordinates the exports write by the
// thousand. Format with "{}": fmt::format("{}", Fixed{x, 1}) gives "12.5".
struct Fixed {
    double value = 0.0;
    int decimals = 1;  // 0 or 1
};

// Writes `fixed` into `buf` (at least 64 bytes) and returns the text.
std::string_view format_fixed(char* buf, Fixed fixed);

}  // namespace ombrix::canvas

template <>
struct fmt::formatter<ombrix::canvas::Fixed> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <typename Context>
    auto format(ombrix::canvas::Fixed fixed, Context& ctx) const {
        char buf[64];
        auto text = ombrix::canvas::format_fixed(buf, fixed);
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};
