#pragma once

#include <cstdint>
#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/core/json_fwd.hpp"

namespace ombrix::app {

enum class ThemeMode : uint8_t { Dark = 0, Light = 1 };

// "Dark" or "Light".
std::string_view theme_mode_name(ThemeMode mode);

// Reads "Dark" or "Light", or a one-key object of either name holding null;
// anything else (also "dark") is an error.
core::Result<ThemeMode> theme_mode_from_json(const core::Json& value);

}  // namespace ombrix::app
