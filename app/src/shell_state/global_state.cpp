/*
 * Keeps the user-wide settings in one JSON file and turns vault paths into labels for a recent
 * list. Loading goes from file to JSON to a checked struct and falls back to the defaults when one
 * of these steps fails; saving runs the other way and logs failures instead of returning them.
 * record_vault and remove_vault change the struct in memory and then save the whole of it, so they
 * belong on a freshly loaded object: stale fields would overwrite what another copy has saved.
 */
#include "shell_state/global_state.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/path_compare.hpp"
#include "ombrix/core/unicode.hpp"
#include "shell_state/state_file.hpp"

namespace ombrix::app {

using core::Json;

namespace {

constexpr const char* kRecord = "struct OmbrixGlobalState";

// JSON text must be UTF-8, while a POSIX path may hold other bytes. Such a path is refused, not
// repaired, because a repaired one would name a different folder when read back.
core::Result<Json> path_json(const fs::path& path) {
    if (!core::is_valid_utf8(path.native())) {
        return core::fail(
            core::ErrorKind::Invalid,
            fmt::format("path contains invalid UTF-8 characters: {}", core::quoted_path(path)));
    }
    return Json(path.native());
}

core::Error field_error(std::string_view field, std::string_view expected) {
    return core::Error(
        core::ErrorKind::Invalid,
        fmt::format("invalid type for `{}`: expected {} in {}", field, expected, kRecord));
}

// Components as displayed, for titles: empty pieces and "." after the
// first skipped.
std::vector<std::string> display_components(const fs::path& path) {
    std::vector<std::string> out;
    const std::string& text = path.native();
    size_t i = 0;
    if (!text.empty() && text.front() == '/') {
        out.emplace_back("/");
        while (i < text.size() && text[i] == '/') ++i;
    }
    while (i < text.size()) {
        size_t end = text.find('/', i);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(i, end - i);
        // "/home/./ann//notes/" gives "/", "home", "ann", "notes", while "./notes" keeps its
        // leading ".". A ".." stays, since nothing is resolved here.
        if (!part.empty() && !(part == "." && !out.empty())) out.push_back(std::move(part));
        i = end;
        while (i < text.size() && text[i] == '/') ++i;
    }
    return out;
}

// Tells a real name from the root and the dot pieces, which say nothing useful in a label.
bool is_normal(const std::string& part) {
    return part != "/" && part != "." && part != "..";
}

}  // namespace

std::optional<fs::path> home_dir() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; otherwise config_path would build a path relative to the
    // working directory.
    if (!home || !*home) return std::nullopt;
    return fs::path(home);
}

std::optional<fs::path> config_path(const std::optional<fs::path>& home) {
    if (!home) return std::nullopt;
    return *home / ".ombrix" / "global_state.json";
}

std::string default_update_feed_url() {
    return "https://releases.ombrix.app/latest.json";
}

// One path that is not UTF-8 fails the whole conversion, so save never writes a document with that
// entry silently left out.
core::Result<std::string> OmbrixGlobalState::to_json_text() const {
    Json out = Json::object();
    if (last_vault) {
        auto text = path_json(*last_vault);
        if (!text) return std::unexpected(text.error());
        out["last_vault"] = std::move(*text);
    } else {
        out["last_vault"] = nullptr;
    }
    // Starting from an explicit array writes an empty list as [], which from_json accepts; it
    // refuses null for this key.
    Json recent = Json::array();
    for (const fs::path& vault : recent_vaults) {
        auto text = path_json(vault);
        if (!text) return std::unexpected(text.error());
        recent.push_back(std::move(*text));
    }
    out["recent_vaults"] = std::move(recent);
    out["locale"] = locale ? Json(locale->to_json_text()) : Json(nullptr);
    out["auto_update_enabled"] = auto_update_enabled;
    out["update_feed_url"] = update_feed_url;
    return core::write_json_pretty(out);
}

core::Result<OmbrixGlobalState> OmbrixGlobalState::from_json_text(std::string_view text) {
    auto json = parse_state_json(text);
    if (!json) return std::unexpected(json.error());
    return from_json(*json);
}

// Fills a default state field by field, so a missing key or a short array leaves the remaining
// defaults: [null, []] covers two fields and leaves three. The first wrong type returns an error
// and the partly filled state is discarded. Null is accepted for last_vault and locale, which may
// be absent, and refused for the other three. The positions 0 to 4 must stay as they are for
// stored arrays to keep their meaning.
core::Result<OmbrixGlobalState> OmbrixGlobalState::from_json(const Json& raw) {
    if (!raw.is_object() && !raw.is_array())
        return core::fail(core::ErrorKind::Invalid,
                          fmt::format("invalid type: expected {}", kRecord));
    if (raw.is_array() && raw.size() > 5) {
        return core::fail(
            core::ErrorKind::Invalid,
            fmt::format("invalid length {}, expected {} with 5 elements", raw.size(), kRecord));
    }
    OmbrixGlobalState state;
    if (const Json* v = core::record_field(raw, "last_vault", 0)) {
        if (v->is_string()) {
            state.last_vault = fs::path(v->get<std::string>());
        } else if (!v->is_null()) {
            return std::unexpected(field_error("last_vault", "a string or null"));
        }
    }
    if (const Json* v = core::record_field(raw, "recent_vaults", 1)) {
        if (!v->is_array()) return std::unexpected(field_error("recent_vaults", "a sequence"));
        for (const Json& entry : *v) {
            if (!entry.is_string())
                return std::unexpected(field_error("recent_vaults", "a string"));
            state.recent_vaults.emplace_back(entry.get<std::string>());
        }
    }
    if (const Json* v = core::record_field(raw, "locale", 2)) {
        if (v->is_string()) {
            state.locale = Locale::from_code(v->get_ref<const std::string&>());
        } else if (!v->is_null()) {
            return std::unexpected(field_error("locale", "a string or null"));
        }
    }
    if (const Json* v = core::record_field(raw, "auto_update_enabled", 3)) {
        if (!v->is_boolean())
            return std::unexpected(field_error("auto_update_enabled", "a boolean"));
        state.auto_update_enabled = v->get<bool>();
    }
    if (const Json* v = core::record_field(raw, "update_feed_url", 4)) {
        if (!v->is_string()) return std::unexpected(field_error("update_feed_url", "a string"));
        state.update_feed_url = v->get<std::string>();
    }
    return state;
}

OmbrixGlobalState OmbrixGlobalState::load(const std::optional<fs::path>& file) {
    if (!file) return {};
    auto json = read_state_json(*file);
    if (!json) return {};
    auto state = from_json(*json);
    if (!state) {
        // The document parsed but did not fit the struct. It is copied aside now because the next
        // save would overwrite it with defaults.
        keep_invalid_state_copy(*file, state.error().full_message());
        return {};
    }
    std::error_code ec;
    // With an error_code, a check that fails yields false instead of throwing, so a folder that
    // cannot be examined is dropped too. The file still lists it until the next save. last_vault
    // is not checked here.
    std::erase_if(state->recent_vaults,
                  [&](const fs::path& vault) { return !fs::is_directory(vault, ec); });
    return std::move(*state);
}

void OmbrixGlobalState::save(const std::optional<fs::path>& file) const {
    if (!file) return;
    if (auto made = core::create_dirs(file->parent_path()); !made) {
        spdlog::warn("Could not create the folder of {}: {}", core::quoted_path(*file),
                     made.error().full_message());
    }
    // The text is complete before the file is written, so a failed conversion leaves the previous
    // file as it was. A failed folder creation above does not stop the attempt; the write then
    // reports its own failure.
    auto text = to_json_text();
    if (!text) {
        spdlog::warn("Global state not saved: {}", text.error().full_message());
        return;
    }
    if (auto written = write_state_text(*file, *text); !written) {
        spdlog::warn("Could not write {}: {}", core::quoted_path(*file),
                     written.error().full_message());
    }
}

void OmbrixGlobalState::record_vault(const std::optional<fs::path>& file, const fs::path& vault) {
    std::error_code ec;
    // The canonical form lets two spellings of one folder, such as a symlink and its target, share
    // a single entry. It needs an existing path; on an error the path is kept as given.
    fs::path canonical = fs::canonical(vault, ec);
    if (ec) canonical = vault;
    last_vault = canonical;
    // Erasing before inserting moves a known vault to the front without a duplicate. With 15
    // entries, reopening one keeps 15; a new one makes 16, and the resize cuts off the oldest.
    std::erase_if(recent_vaults,
                  [&](const fs::path& entry) { return core::paths_equal(entry, canonical); });
    recent_vaults.insert(recent_vaults.begin(), canonical);
    if (recent_vaults.size() > kMaxRecentVaults) recent_vaults.resize(kMaxRecentVaults);
    save(file);
}

void OmbrixGlobalState::remove_vault(const std::optional<fs::path>& file, const fs::path& vault) {
    std::erase_if(recent_vaults,
                  [&](const fs::path& entry) { return core::paths_equal(entry, vault); });
    // Must follow the erase, so that the front entry cannot be the removed vault. With last A and
    // recent A, B, removing A leaves B as both; removing B leaves A as the last.
    if (last_vault && core::paths_equal(*last_vault, vault)) {
        last_vault =
            recent_vaults.empty() ? std::nullopt : std::optional<fs::path>(recent_vaults.front());
    }
    save(file);
}

// "/home/ann/notes" gives ("notes", "ann"), "/notes" gives ("notes", "") because the root is no
// normal name, and "/" gives ("/", ""). Unlike path_json, this turns invalid bytes into valid
// UTF-8, since the result is for display and not for opening the folder.
std::pair<std::string, std::string> format_recent_vault_title(const fs::path& path) {
    auto parts = display_components(path);
    std::string name;
    if (!parts.empty() && is_normal(parts.back())) {
        name = core::to_valid_utf8(parts.back());
    } else {
        name = core::to_valid_utf8(path.native());
    }
    std::string parent;
    if (parts.size() >= 2 && !(parts.size() == 1 && parts[0] == "/")) {
        const std::string& candidate = parts[parts.size() - 2];
        if (is_normal(candidate)) parent = core::to_valid_utf8(candidate);
    }
    return {std::move(name), std::move(parent)};
}

}  // namespace ombrix::app
