#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <spdlog/common.h>

namespace ombrix::app {

// The log level from the OMBRIX_LOG value: info when unset; a level name
// (any case; "warning" too) gives that level; anything else gives none and
// a warning text for standard error.
struct LogFilter {
    std::optional<spdlog::level::level_enum> level;  // none: logging off
    std::optional<std::string> warning;
};
LogFilter parse_log_filter(const char* value);

// Sets up the default logger on standard error: the filter's level, colour
// unless NO_COLOR is set to a non-empty value.
void configure_logging(const char* filter_value, const char* no_color_value);

}  // namespace ombrix::app
