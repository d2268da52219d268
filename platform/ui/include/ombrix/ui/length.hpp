#pragma once

#include <optional>

namespace ombrix::ui {

// One rem is 16 logical pixels unless the window says otherwise.
inline constexpr float kDefaultRemSize = 16.0f;

// A style length: auto, pixels, rems, or a fraction of the parent's size.
// A bare number converts to pixels, so `w(200)` is 200 px.
struct Length {
    enum class Kind : unsigned char { Auto, Px, Rems, Fraction };
    Kind kind = Kind::Auto;
    float value = 0;

    constexpr Length() = default;
    constexpr Length(Kind k, float v) : kind(k), value(v) {}
    constexpr Length(float pixels)
        : kind(Kind::Px), value(pixels) {}  // NOLINT: implicit on purpose
    constexpr Length(int pixels) : kind(Kind::Px), value(static_cast<float>(pixels)) {}  // NOLINT

    friend constexpr bool operator==(const Length&, const Length&) = default;
    constexpr bool is_auto() const { return kind == Kind::Auto; }

    // Pixels, or none when auto or when a fraction meets an unknown parent size.
    std::optional<float> resolve(std::optional<float> parent, float rem_size) const {
        switch (kind) {
            case Kind::Auto:
                return std::nullopt;
            case Kind::Px:
                return value;
            case Kind::Rems:
                return value * rem_size;
            case Kind::Fraction:
                if (!parent) return std::nullopt;
                return value * *parent;
        }
        return std::nullopt;
    }
    // Like `resolve`, with 0 for auto and unknown fractions.
    float resolve_or_zero(std::optional<float> parent, float rem_size) const {
        return resolve(parent, rem_size).value_or(0.0f);
    }
};

constexpr Length px(float v) {
    return {Length::Kind::Px, v};
}
constexpr Length rems(float v) {
    return {Length::Kind::Rems, v};
}
// A fraction of the parent: relative(1) is 100 %.
constexpr Length relative(float fraction) {
    return {Length::Kind::Fraction, fraction};
}
constexpr Length percent(float p) {
    return {Length::Kind::Fraction, p / 100.0f};
}
constexpr Length auto_length() {
    return {};
}

}  // namespace ombrix::ui
