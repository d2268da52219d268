#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "i18n/locale.hpp"
#include "ombrix/core/error.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

// The user's home folder from $HOME (the one place the shell reads it);
// none when unset or empty.
std::optional<fs::path> home_dir();

// <home>/.ombrix/global_state.json; none without a home folder.
std::optional<fs::path> config_path(const std::optional<fs::path>& home);

// The release feed the update check reads by default.
std::string default_update_feed_url();

inline constexpr size_t kMaxRecentVaults = 15;

// Settings that belong to the user rather than to one vault. Every user
// loads a fresh copy, changes one thing and saves the whole file.
struct OmbrixGlobalState {
    std::optional<fs::path> last_vault;
    std::vector<fs::path> recent_vaults;  // newest first, at most 15
    std::optional<Locale> locale;
    bool auto_update_enabled = true;
    std::string update_feed_url = default_update_feed_url();

    // The file's content without recent entries that are no longer
    // folders; the defaults when there is no file or it is unusable (an
    // unusable file is kept aside as "<name>.invalid").
    static OmbrixGlobalState load(const std::optional<fs::path>& file);
    // Writes the whole file, creating its folder; failures are logged only.
    void save(const std::optional<fs::path>& file) const;

    // Makes the vault (canonical when it exists) the last one and the head
    // of the recent list, then saves.
    void record_vault(const std::optional<fs::path>& file, const fs::path& vault);
    // Drops every recent entry equal to `vault`; a removed last vault
    // becomes the next recent one. Then saves.
    void remove_vault(const std::optional<fs::path>& file, const fs::path& vault);

    // Pretty JSON, keys in declaration order; fails for a path that is not
    // valid UTF-8.
    core::Result<std::string> to_json_text() const;
    // Keys in any order, unknown keys skipped, missing keys defaulted; also
    // an array of the five values in order (trailing ones may be missing).
    static core::Result<OmbrixGlobalState> from_json_text(std::string_view text);
    // The same from a document already read.
    static core::Result<OmbrixGlobalState> from_json(const core::Json& json);

    friend bool operator==(const OmbrixGlobalState&, const OmbrixGlobalState&) = default;
};

// (name, parent name) for an "Open Recent" label: the last component (the
// whole path when there is none) and the parent folder's last component.
std::pair<std::string, std::string> format_recent_vault_title(const fs::path& path);

}  // namespace ombrix::app
