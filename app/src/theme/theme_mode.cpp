/*
 * Converts the theme mode to and from the names used in JSON; the two directions must keep the
 * same spelling or a saved mode no longer reads back.
 */
#include "theme/theme_mode.hpp"

#include <fmt/format.h>

#include "ombrix/core/json.hpp"

namespace ombrix::app {

std::string_view theme_mode_name(ThemeMode mode) {
    return mode == ThemeMode::Light ? "Light" : "Dark";
}

core::Result<ThemeMode> theme_mode_from_json(const core::Json& value) {
    auto variant = core::unit_variant_name(value);
    // A value of the wrong shape, such as a number, fails here; a well-formed but unknown name
    // such as "light" gets the later error, which quotes it.
    if (!variant) return core::fail("invalid type, expected enum ThemeMode");
    std::string_view name = *variant;
    if (name == "Dark") return ThemeMode::Dark;
    if (name == "Light") return ThemeMode::Light;
    return core::fail(fmt::format("unknown variant `{}`, expected `Dark` or `Light`", name));
}

}  // namespace ombrix::app
