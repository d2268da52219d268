// The YAML 1.2 core schema for plain scalars, and the float form we write.
#include <charconv>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string>

#include "ombrix/core/yaml.hpp"

namespace ombrix::core {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_octal(char c) {
    return c >= '0' && c <= '7';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

template <typename Pred>
bool all_of_nonempty(std::string_view s, Pred pred) {
    // Refusing the empty string keeps a lone "-" or "+" from passing as an integer.
    if (s.empty()) return false;
    for (char c : s) {
        if (!pred(c)) return false;
    }
    return true;
}

// Removes one sign at most: "--1" leaves "-1", which the digit tests then refuse.
std::string_view strip_sign(std::string_view s) {
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    return s;
}

// Leading zeros are allowed, and the value is read in base 10, so 010 is ten.
bool is_decimal_int(std::string_view s) {
    return all_of_nonempty(strip_sign(s), is_digit);
}

bool is_infinity(std::string_view s) {
    s = strip_sign(s);
    return s == ".inf" || s == ".Inf" || s == ".INF";
}

bool is_nan(std::string_view s) {
    // No sign is accepted here, so "-.nan" is a string.
    return s == ".nan" || s == ".NaN" || s == ".NAN";
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool is_float_number(std::string_view s) {
    s = strip_sign(s);
    size_t i = 0;
    size_t int_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        size_t frac_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
        // Digits may be missing on one side of the point: ".5" and "5." pass, "." does not.
        if (int_digits == 0 && frac_digits == 0) return false;
    } else if (int_digits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        size_t exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
        // An exponent needs digits, so "1e" and "1e+" are strings.
        if (exp_digits == 0) return false;
    }
    // Whatever is left over spoils the match: "1.2.3" stops at the second point.
    return i == s.size();
}

// Expects the digits without sign or prefix and returns nullopt when the value does not fit in
// int64_t.
std::optional<int64_t> parse_int(std::string_view digits, int base, bool negative) {
    // Parse the magnitude unsigned so INT64_MIN still fits.
    uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    constexpr uint64_t max_positive = static_cast<uint64_t>(INT64_MAX);
    if (!negative) {
        if (magnitude > max_positive) return std::nullopt;
        return static_cast<int64_t>(magnitude);
    }
    if (magnitude > max_positive + 1) return std::nullopt;
    // This magnitude, 9223372036854775808, has no positive int64_t, so it cannot take the cast and
    // negation below.
    if (magnitude == max_positive + 1) return INT64_MIN;
    return -static_cast<int64_t>(magnitude);
}

std::optional<double> parse_float(std::string_view s) {
    if (is_nan(s)) return std::nan("");
    if (is_infinity(s)) return s[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    bool negative = !s.empty() && s[0] == '-';
    // from_chars does not accept a leading plus, so the sign is cut off and a minus is applied at
    // the end, which also keeps the sign of "-0.0".
    std::string_view magnitude = strip_sign(s);
    double value = 0;
    auto [ptr, ec] = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value,
                                     std::chars_format::general);
    // A number out of range, such as 1e999, gives nullopt, and the caller keeps its text.
    if (ec != std::errc() || ptr != magnitude.data() + magnitude.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

bool is_yaml_indicator(char c) {
    switch (c) {
        case '-':
        case '?':
        case ':':
        case ',':
        case '[':
        case ']':
        case '{':
        case '}':
        case '#':
        case '&':
        case '*':
        case '!':
        case '|':
        case '>':
        case '\'':
        case '"':
        case '%':
        case '@':
        case '`':
            return true;
        default:
            return false;
    }
}

// Decides by spelling alone, without looking at the range. Integers must be tested before floats,
// because is_float_number also matches bare digits and would make 12 a float.
YamlPlainKind classify_plain_scalar(std::string_view s) {
    if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL")
        return YamlPlainKind::Null;
    if (s == "true" || s == "True" || s == "TRUE" || s == "false" || s == "False" || s == "FALSE") {
        return YamlPlainKind::Bool;
    }
    if (is_decimal_int(s)) return YamlPlainKind::Int;
    // Octal and hex take no sign and need a lowercase prefix: "0x1F" is an integer, "-0x1F" and
    // "0X1F" are strings.
    if (s.size() > 2 && s[0] == '0' && s[1] == 'o' && all_of_nonempty(s.substr(2), is_octal)) {
        return YamlPlainKind::Int;
    }
    if (s.size() > 2 && s[0] == '0' && s[1] == 'x' && all_of_nonempty(s.substr(2), is_hex)) {
        return YamlPlainKind::Int;
    }
    if (is_float_number(s) || is_infinity(s) || is_nan(s)) return YamlPlainKind::Float;
    return YamlPlainKind::String;
}

YamlValue resolve_plain_scalar(std::string_view s) {
    switch (classify_plain_scalar(s)) {
        case YamlPlainKind::Null:
            return YamlNull{};
        case YamlPlainKind::Bool:
            // The kind is already known to be Bool, so the first letter separates true from false.
            return s[0] == 't' || s[0] == 'T';
        case YamlPlainKind::Int: {
            std::optional<int64_t> value;
            if (s.starts_with("0o")) {
                value = parse_int(s.substr(2), 8, false);
            } else if (s.starts_with("0x")) {
                value = parse_int(s.substr(2), 16, false);
            } else {
                // s[0] exists, since empty text was classified as Null.
                value = parse_int(strip_sign(s), 10, s[0] == '-');
            }
            if (value) return *value;
            // Too large for int64_t: the digits are kept as a string instead of being rounded to a
            // double.
            return std::string(s);
        }
        case YamlPlainKind::Float:
            if (auto value = parse_float(s)) return *value;
            return std::string(s);
        case YamlPlainKind::String:
            break;
    }
    return std::string(s);
}

// Writes the shortest digits that read back as the same double.
std::string format_yaml_float(double value) {
    if (std::isnan(value)) return ".nan";
    if (std::isinf(value)) return value < 0 ? "-.inf" : ".inf";
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? ptr : buffer);
    // 1.0 comes out as "1", which would read back as an integer, so it becomes "1.0". Text such as
    // "1e+30" already reads as a float and stays.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

}  // namespace ombrix::core
