#pragma once

// What the window takes from the process around it, so tests can give their
// own home folder, clock and clipboard.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "markdown_editor/clipboard.hpp"
#include "ombrix/core/local_time.hpp"

namespace ombrix::app {

struct UpdateServices;

struct AppEnvironment {
    // Home folder for the global state file and user locale packs.
    std::optional<std::filesystem::path> home;
    // The system's message locale ("en_US.UTF-8"; empty when the system
    // names none). Read only on a first start, when the global state names
    // no language yet: "zh…" starts in Chinese, anything else in English,
    // and the choice is recorded there. None: no system language is
    // consulted and the vault's saved language (Chinese by default) holds.
    std::optional<std::string> system_locale;
    // The local date and time of day ("today" of daily notes, the calendar,
    // time stamps). None, or a provider answering none, means the clock
    // could not be read: callers use their fallback.
    core::DateProvider clock;
    std::optional<std::string> gemini_api_key;
    std::optional<std::string> marketplace_feed_url;
    // The recent vaults the menu bar was built from (its item N opens entry N).
    std::vector<std::filesystem::path> menu_recent_vaults;
    // The folder picker, titled with the prompt given; none when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::string& prompt)> pick_folder;
    // The system clipboard; none in tests that do not need one.
    std::shared_ptr<Clipboard> clipboard;
    // The shell terminal commands run under; none for the user's ($SHELL).
    std::optional<std::string> terminal_shell;
    // What update checks use; none for this machine's (update/).
    std::shared_ptr<const UpdateServices> update_services;

    // What the program runs with: home from $HOME, the system's message
    // locale from LC_ALL / LC_MESSAGES / LANG, the system clock, the
    // system clipboard, the desktop's folder picker, this machine's update
    // services and the two variables read. `main` adds the menu's vaults.
    static AppEnvironment from_process();

    // The clock's answer, none when there is no clock or it failed.
    std::optional<core::LocalDateTime> now() const { return clock ? clock() : std::nullopt; }
};

}  // namespace ombrix::app
