// The environment the program itself gives its window: every service a user
// reaches is the real one here; tests build theirs field by field.

#include "ui/environment.hpp"

#include <cstdlib>

#include "i18n/locale.hpp"
#include "markdown_editor/system_clipboard.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/platform_app/desktop.hpp"
#include "shell_state/global_state.hpp"

namespace ombrix::app {

AppEnvironment AppEnvironment::from_process() {
    AppEnvironment env;
    env.home = home_dir();
    env.system_locale = system_message_locale(&std::getenv);
    env.clock = &core::system_local_time;
    if (const char* key = std::getenv("GEMINI_API_KEY")) {
        if (core::is_valid_utf8(key)) env.gemini_api_key = key;
    }
    if (const char* feed = std::getenv("OMBRIX_MARKETPLACE_FEED_URL"))
        env.marketplace_feed_url = feed;
    env.pick_folder = [](const std::string& prompt) -> std::optional<std::filesystem::path> {
        if (auto picked = platform_app::pick_folder(prompt)) {
            return std::filesystem::path(*picked);
        }
        return std::nullopt;
    };
    env.clipboard = std::make_shared<SystemClipboard>();
    // No update services of its own: update checks then use this machine's.
    return env;
}

}  // namespace ombrix::app
