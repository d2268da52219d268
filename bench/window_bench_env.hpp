#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

#include "ombrix/core/local_time.hpp"
#include "ui/app_window.hpp"

namespace ombrix::bench {

// The environment a window benchmark opens its window in: `home` (created
// when missing) as the user's home folder and a clock fixed at `today`.
inline app::AppEnvironment window_bench_env(const std::filesystem::path& home,
                                            core::LocalDateTime today) {
    app::AppEnvironment env;
    env.home = home;
    std::filesystem::create_directories(home);
    env.clock = core::fixed_date_provider(today);
    return env;
}

// Opens the program's window over `vault`; when it cannot, says why on
// standard error and gives nothing.
inline std::optional<ui::Entity<app::AppWindow>> open_bench_window(
    ui::App& app, const std::filesystem::path& vault, app::AppEnvironment env) {
    auto window = app::AppWindow::open(app, vault, std::move(env));
    if (!window) {
        std::fprintf(stderr, "Failed to open window: %s\n", window.error().full_message().c_str());
        return std::nullopt;
    }
    return *window;
}

}  // namespace ombrix::bench
