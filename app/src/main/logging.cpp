/*
 * Turns two environment values into spdlog's default logger: the first is parsed into a level and
 * an optional warning, the second decides on colour.
 */
#include "main/logging.hpp"

#include <cstdio>

#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

LogFilter parse_log_filter(const char* value) {
    if (!value) return {spdlog::level::info, std::nullopt};
    std::string_view text(value);
    if (!core::is_valid_utf8(text)) {
        // The bad bytes are left out of the warning, and logging stays on, unlike for a readable
        // but unknown name.
        return {spdlog::level::info, "OMBRIX_LOG is not valid text; logging at level info"};
    }
    std::string lower;
    for (char c : text)
        lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    struct Name {
        const char* name;
        spdlog::level::level_enum level;
    };
    static constexpr Name names[] = {
        {"trace", spdlog::level::trace},       {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},         {"warn", spdlog::level::warn},
        {"warning", spdlog::level::warn},      {"error", spdlog::level::err},
        {"critical", spdlog::level::critical}, {"off", spdlog::level::off},
    };
    for (const auto& n : names) {
        if (lower == n.name) return {n.level, std::nullopt};
    }
    // An empty value also ends here, since it equals none of the names: set but empty turns
    // logging off, while unset means info.
    return {std::nullopt,
            fmt::format("OMBRIX_LOG value \"{}\" is not a log level; logging is off", text)};
}

void configure_logging(const char* filter_value, const char* no_color_value) {
    LogFilter filter = parse_log_filter(filter_value);
    // Printed directly because the new logger isn't in place yet and may be about to be switched
    // off.
    if (filter.warning) std::fprintf(stderr, "warning: %s\n", filter.warning->c_str());
    bool colour = !(no_color_value && *no_color_value);
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(
        colour ? spdlog::color_mode::automatic : spdlog::color_mode::never);
    auto logger = std::make_shared<spdlog::logger>("ombrix", sink);
    logger->set_level(filter.level.value_or(spdlog::level::off));
    spdlog::set_default_logger(logger);
}

}  // namespace ombrix::app
