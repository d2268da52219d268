#include "ombrix/canvas/float_text.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ombrix::canvas {

namespace {

// Rewrites the shortest scientific form ("-1.25e+03") in plain notation
// ("-1250"), keeping exactly its significant digits.
void append_plain(std::string& out, std::string_view scientific) {
    if (!scientific.empty() && scientific.front() == '-') {
        out.push_back('-');
        scientific.remove_prefix(1);
    }
    auto e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    int exponent = 0;
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits.push_back(c);
    }
    if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits);
        return;
    }
    auto whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out.append(digits);
        out.append(whole - digits.size(), '0');
    } else {
        out.append(digits, 0, whole);
        out.push_back('.');
        out.append(digits, whole);
    }
}

template <typename F>
std::string_view shortest_scientific(char (&buf)[64], F value) {
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return {buf, static_cast<size_t>(res.ptr - buf)};
}

}  // namespace

char* write_canvas_float(char* out, float value) {
    if (std::isnan(value)) value = 0.0f;
    if (std::isinf(value)) value = value > 0 ? FLT_MAX : -FLT_MAX;
    // Whole values below 2^24 are the common case (board coordinates and
    // sizes). Each is exactly a float and its neighbours lie one apart, so
    // the shortest text is the integer itself. -0 keeps its sign below.
    constexpr float kExactWhole = 16777216.0f;
    if (std::fabs(value) < kExactWhole && value == std::trunc(value) &&
        !(value == 0.0f && std::signbit(value))) {
        return std::to_chars(out, out + kCanvasFloatRoom, static_cast<int32_t>(value)).ptr;
    }
    char buf[64];
    auto scientific = shortest_scientific(buf, value);
    float magnitude = std::fabs(value);
    if (magnitude != 0.0f && (magnitude < 1e-6f || magnitude >= 1e13f)) {
        std::memcpy(out, scientific.data(), scientific.size());
        return out + scientific.size();
    }
    std::string plain;
    append_plain(plain, scientific);
    std::memcpy(out, plain.data(), plain.size());
    return out + plain.size();
}

void append_canvas_float(std::string& out, float value) {
    char buf[kCanvasFloatRoom];
    out.append(buf, write_canvas_float(buf, value));
}

std::string_view format_fixed(char* buf, Fixed fixed) {
    if (std::isnan(fixed.value)) fixed.value = 0.0;
    fixed.value = std::clamp(fixed.value, -double(FLT_MAX), double(FLT_MAX));
    // A float has 24 significant bits; times 10 it needs at most 28, so the
    // product is exact in a double and rounding it (to nearest, halves to
    // even) rounds the float's exact value. Larger values go through fmt.
    double scaled = fixed.value * (fixed.decimals == 1 ? 10.0 : 1.0);
    if (std::fabs(scaled) >= 1e15) {
        auto end = fixed.decimals == 1 ? fmt::format_to(buf, "{:.1f}", fixed.value)
                                       : fmt::format_to(buf, "{:.0f}", fixed.value);
        return {buf, static_cast<size_t>(end - buf)};
    }
    double rounded = std::nearbyint(scaled);
    char* out = buf;
    if (std::signbit(rounded)) *out++ = '-';
    auto units = static_cast<unsigned long long>(std::fabs(rounded));
    if (fixed.decimals == 1) {
        out = std::to_chars(out, buf + 63, units / 10).ptr;
        *out++ = '.';
        *out++ = static_cast<char>('0' + units % 10);
    } else {
        out = std::to_chars(out, buf + 63, units).ptr;
    }
    return {buf, static_cast<size_t>(out - buf)};
}

std::string plain_decimal(double value) {
    char buf[64];
    std::string out;
    append_plain(out, shortest_scientific(buf, value));
    return out;
}

}  // namespace ombrix::canvas
