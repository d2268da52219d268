#include "theme/theme_mode.hpp"

#include <fmt/format.h>

namespace ombrix::app {

std::string_view theme_mode_name(ThemeMode mode) { return mode == ThemeMode::Light ? "Light" : "Dark"; }

core::Result<ThemeMode> theme_mode_from_json(const core::Json& value) {
    std::string_view name;
    if (value.is_string()) {
        name = value.get_ref<const std::string&>();
    } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        name = value.begin().key();
    } else {
        return core::fail("invalid type, expected enum ThemeMode");
    }
    if (name == "Dark") return ThemeMode::Dark;
    if (name == "Light") return ThemeMode::Light;
    return core::fail(fmt::format("unknown variant `{}`, expected `Dark` or `Light`", name));
}

}  // namespace ombrix::app
