#pragma once

#include <filesystem>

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

}  // namespace ombrix::bench
