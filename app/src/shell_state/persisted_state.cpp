/*
 * Converts one vault's window state to and from JSON, and reads and writes it in the vault's
 * folder. The Key enum ties both directions together: to_json_text writes under the names in
 * kKeys, and from_json walks the same keys and passes each value it finds to read_field. A wrong
 * value refuses the whole document, except in the pane layout, which is dropped alone. Loading
 * tries the current file name and then the legacy one, while writing uses the current name.
 */
#include "shell_state/persisted_state.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cmath>

#include "ombrix/core/json.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/workspace/layout_json.hpp"
#include "shell_state/state_file.hpp"

namespace ombrix::app {

using core::Json;

namespace {

// Indexed by the numeric value of RightPanelTab in both directions, so the order must match that
// enum. The names are stored in the files too: after renaming one, a document holding the old name
// would be refused.
constexpr std::array<std::string_view, 6> kRightPanelTabs{"Links", "Outline",  "Tasks",
                                                          "Tags",  "Calendar", "Ai"};

// The keys in writing order; also the positions of the array form.
enum Key : size_t {
    kThemeMode,
    kThemeId,
    kLocale,
    kPreviewFontSize,
    kReadableLineWidth,
    kAutoSave,
    kLeftSidebarOpen,
    kRightSidebarOpen,
    kLeftSidebarWidth,
    kRightSidebarWidth,
    kBookmarks,
    kRecentVaults,
    kLastActiveFile,
    kOpenTabs,
    kPinnedTabs,
    kCollapsedFolders,
    kIsEditing,
    kSplitPreview,
    kRightPanelTab,
    kFileTreeSortDesc,
    kAcpCommand,
    kPaneLayout,
    // Not a key: it counts the 22 above, sizes kKeys, ends the loop in from_json and caps the
    // array form. A new key belongs directly before it, since one inserted earlier would shift the
    // positions of stored arrays.
    kKeyCount,
};

// Runs parallel to Key. The compiler refuses too many names but not too few: a key added without
// its name would get an empty string as its JSON key.
constexpr std::array<std::string_view, kKeyCount> kKeys{"theme_mode",
                                                        "theme_id",
                                                        "locale",
                                                        "preview_font_size",
                                                        "readable_line_width",
                                                        "auto_save",
                                                        "left_sidebar_open",
                                                        "right_sidebar_open",
                                                        "left_sidebar_width",
                                                        "right_sidebar_width",
                                                        "bookmarks",
                                                        "recent_vaults",
                                                        "last_active_file",
                                                        "open_tabs",
                                                        "pinned_tabs",
                                                        "collapsed_folders",
                                                        "is_editing",
                                                        "split_preview",
                                                        "right_panel_tab",
                                                        "file_tree_sort_desc",
                                                        "acp_command",
                                                        "pane_layout"};

// An empty list becomes [], not null, which matters because the reader's `list` helper refuses
// null.
Json string_list(const std::vector<std::string>& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(item);
    return out;
}

core::Error type_error(Key key, std::string_view expected) {
    return core::Error(core::ErrorKind::Invalid,
                       fmt::format("invalid type for `{}`: expected {}", kKeys[key], expected));
}

// The position of the matching name becomes the enum value. The comparison is exact, so "links" is
// refused, and with it the whole document.
core::Result<RightPanelTab> read_right_panel_tab(const Json& value) {
    auto variant = core::unit_variant_name(value);
    if (!variant)
        return core::fail(core::ErrorKind::Invalid, "invalid type, expected enum RightPanelTab");
    std::string_view name = *variant;
    for (size_t i = 0; i < kRightPanelTabs.size(); ++i) {
        if (kRightPanelTabs[i] == name) return static_cast<RightPanelTab>(i);
    }
    return core::fail(
        core::ErrorKind::Invalid,
        fmt::format("unknown variant `{}`, expected one of `Links`, `Outline`, `Tasks`, "
                    "`Tags`, `Calendar`, `Ai`",
                    name));
}

// Reads one field into `state`; `value` is present.
core::VoidResult read_field(PersistedAppState& state, Key key, const Json& value) {
    // These four helpers capture `key` and `value`, so a case below names just the field to fill.
    // None of them takes null, and a wrong type is an error, never a conversion: the string "15"
    // is no number.
    auto boolean = [&](bool& out) -> core::VoidResult {
        if (!value.is_boolean()) return std::unexpected(type_error(key, "a boolean"));
        out = value.get<bool>();
        return {};
    };
    auto number = [&](float& out) -> core::VoidResult {
        if (!value.is_number()) return std::unexpected(type_error(key, "a number"));
        // A number past the float range would be kept as infinity and
        // written back as null, which this reader refuses: the next start
        // would lose the whole state.
        const float narrowed = static_cast<float>(value.get<double>());
        // For example, 1e39 fits a double but lies beyond the largest float, about 3.4e38.
        if (!std::isfinite(narrowed)) return std::unexpected(type_error(key, "a finite number"));
        out = narrowed;
        return {};
    };
    auto text = [&](std::string& out) -> core::VoidResult {
        if (!value.is_string()) return std::unexpected(type_error(key, "a string"));
        out = value.get<std::string>();
        return {};
    };
    auto list = [&](std::vector<std::string>& out) -> core::VoidResult {
        if (!value.is_array()) return std::unexpected(type_error(key, "a sequence"));
        // A bad item further on leaves the list partly filled. That does no harm because from_json
        // discards the whole state on an error.
        out.clear();
        for (const Json& item : value) {
            if (!item.is_string()) return std::unexpected(type_error(key, "a sequence of strings"));
            out.push_back(item.get<std::string>());
        }
        return {};
    };
    switch (key) {
        case kThemeMode: {
            auto mode = theme_mode_from_json(value);
            if (!mode) return std::unexpected(mode.error());
            state.theme_mode = *mode;
            return {};
        }
        case kThemeId:
            return text(state.theme_id);
        case kLocale:
            // The locale is not optional here, so null is refused, unlike in the global state,
            // where it means that none is set.
            if (!value.is_string()) return std::unexpected(type_error(key, "a string"));
            state.locale = Locale::from_code(value.get_ref<const std::string&>());
            return {};
        case kPreviewFontSize:
            return number(state.preview_font_size);
        case kReadableLineWidth:
            return boolean(state.readable_line_width);
        case kAutoSave:
            return boolean(state.auto_save);
        case kLeftSidebarOpen:
            return boolean(state.left_sidebar_open);
        case kRightSidebarOpen:
            return boolean(state.right_sidebar_open);
        case kLeftSidebarWidth:
            return number(state.left_sidebar_width);
        case kRightSidebarWidth:
            return number(state.right_sidebar_width);
        case kBookmarks:
            return list(state.bookmarks);
        case kRecentVaults:
            return list(state.recent_vaults);
        case kLastActiveFile:
            // to_json_text writes null when there is no active file, so null has to be read back
            // as absent and not as a wrong type.
            if (value.is_null()) {
                state.last_active_file.reset();
                return {};
            }
            if (!value.is_string()) return std::unexpected(type_error(key, "a string or null"));
            state.last_active_file = value.get<std::string>();
            return {};
        case kOpenTabs:
            return list(state.open_tabs);
        case kPinnedTabs:
            return list(state.pinned_tabs);
        case kCollapsedFolders:
            return list(state.collapsed_folders);
        case kIsEditing:
            return boolean(state.is_editing);
        case kSplitPreview:
            return boolean(state.split_preview);
        case kRightPanelTab: {
            auto tab = read_right_panel_tab(value);
            if (!tab) return std::unexpected(tab.error());
            state.right_panel_tab = *tab;
            return {};
        }
        case kFileTreeSortDesc:
            return boolean(state.file_tree_sort_desc);
        case kAcpCommand:
            return text(state.acp_command);
        case kPaneLayout:
            if (value.is_null()) {
                state.pane_layout.reset();
                return {};
            }
            if (auto layout = workspace::pane_layout_from_json(value)) {
                state.pane_layout = std::move(*layout);
            } else {
                // The layout alone is lost; the window falls back to the
                // saved tab lists, and the other settings survive.
                spdlog::warn("Saved pane layout dropped: {}", layout.error().full_message());
                state.pane_layout.reset();
            }
            // Success even when the layout was dropped: an error here would make from_json refuse
            // the other 21 fields as well.
            return {};
        // from_json stops before this value. Listing it instead of using a default lets compilers
        // that check switches over enums warn about a new key without a case.
        case kKeyCount:
            break;
    }
    return {};
}

}  // namespace

// A value outside the six names, such as one cast from 9, falls back to "Links", so the name saved
// is one that read_right_panel_tab accepts.
std::string_view right_panel_tab_name(RightPanelTab tab) {
    auto index = static_cast<size_t>(tab);
    return index < kRightPanelTabs.size() ? kRightPanelTabs[index] : kRightPanelTabs[0];
}

// The assignments follow the order of Key, which gives the file its key order. A new field needs
// an enumerator, a name in kKeys, a case in read_field and a line here; without the line it would
// return to its default at the next load.
core::Result<std::string> PersistedAppState::to_json_text() const {
    Json out = Json::object();
    out[kKeys[kThemeMode]] = theme_mode_name(theme_mode);
    out[kKeys[kThemeId]] = theme_id;
    out[kKeys[kLocale]] = locale.to_json_text();
    // Widening a float to double is exact, so the reader narrows it back to the same float and a
    // saved state compares equal after loading.
    out[kKeys[kPreviewFontSize]] = static_cast<double>(preview_font_size);
    out[kKeys[kReadableLineWidth]] = readable_line_width;
    out[kKeys[kAutoSave]] = auto_save;
    out[kKeys[kLeftSidebarOpen]] = left_sidebar_open;
    out[kKeys[kRightSidebarOpen]] = right_sidebar_open;
    out[kKeys[kLeftSidebarWidth]] = static_cast<double>(left_sidebar_width);
    out[kKeys[kRightSidebarWidth]] = static_cast<double>(right_sidebar_width);
    out[kKeys[kBookmarks]] = string_list(bookmarks);
    out[kKeys[kRecentVaults]] = string_list(recent_vaults);
    out[kKeys[kLastActiveFile]] = last_active_file ? Json(*last_active_file) : Json(nullptr);
    out[kKeys[kOpenTabs]] = string_list(open_tabs);
    out[kKeys[kPinnedTabs]] = string_list(pinned_tabs);
    out[kKeys[kCollapsedFolders]] = string_list(collapsed_folders);
    out[kKeys[kIsEditing]] = is_editing;
    out[kKeys[kSplitPreview]] = split_preview;
    out[kKeys[kRightPanelTab]] = right_panel_tab_name(right_panel_tab);
    out[kKeys[kFileTreeSortDesc]] = file_tree_sort_desc;
    out[kKeys[kAcpCommand]] = acp_command;
    // Writing is stricter than reading: a layout that cannot be converted fails the whole text, so
    // the caller gets an error and not a file that has lost the layout.
    if (pane_layout) {
        auto layout = workspace::pane_layout_to_json(*pane_layout);
        if (!layout) return std::unexpected(layout.error());
        out[kKeys[kPaneLayout]] = std::move(*layout);
    } else {
        out[kKeys[kPaneLayout]] = nullptr;
    }
    return core::write_json_pretty(out);
}

core::Result<PersistedAppState> PersistedAppState::from_json_text(std::string_view text) {
    // The pane layout's key is passed along here and in both reads of load_persisted_state, so
    // text and files are parsed under the same rule for it.
    auto json = parse_state_json(text, kKeys[kPaneLayout]);
    if (!json) return std::unexpected(json.error());
    return from_json(*json);
}

core::Result<PersistedAppState> PersistedAppState::from_json(const Json& raw) {
    if (!raw.is_object() && !raw.is_array())
        return core::fail(core::ErrorKind::Invalid,
                          "invalid type: expected struct PersistedAppState");
    // A longer array has values with no key to belong to. A shorter one is fine: three elements
    // cover the theme mode, theme id and locale, and the rest keep their defaults.
    if (raw.is_array() && raw.size() > kKeyCount) {
        return core::fail(
            core::ErrorKind::Invalid,
            fmt::format("invalid length {}, expected struct PersistedAppState with {} elements",
                        raw.size(), static_cast<size_t>(kKeyCount)));
    }
    PersistedAppState state;
    // Walks the known keys rather than the document, so unknown keys are never looked at. With
    // several bad fields, the error names the first in Key order, whatever their order in the
    // file.
    for (size_t i = 0; i < kKeyCount; ++i) {
        const Json* value = core::record_field(raw, kKeys[i], i);
        if (!value) continue;
        if (auto read = read_field(state, static_cast<Key>(i), *value); !read) {
            return std::unexpected(std::move(read.error()));
        }
    }
    return state;
}

std::optional<PersistedAppState> load_persisted_state(const fs::path& vault_root) {
    fs::path file = vault_root / kStateFileName;
    auto json = read_state_json(file, kKeys[kPaneLayout]);
    // The legacy file is tried just for this problem. A current file that was read but is no valid
    // state ends in no state, so older settings do not quietly take its place.
    if (!json && json.error() == StateFileProblem::Unreadable) {
        // `file` is reassigned, not just the path passed to the read, so that a refused document
        // is later copied aside under the name it came from.
        file = vault_root / kLegacyStateFileName;
        json = read_state_json(file, kKeys[kPaneLayout]);
    }
    if (!json) return std::nullopt;
    auto state = PersistedAppState::from_json(*json);
    if (!state) {
        // Reached when the JSON parsed but a field was refused. The copy is made before returning
        // because a later save would replace the current file.
        keep_invalid_state_copy(file, state.error().full_message());
        return std::nullopt;
    }
    return std::move(*state);
}

// The text is built first, so a failed conversion leaves the existing file untouched. State loaded
// from the legacy file is saved under the current name, which the next load then tries first.
core::VoidResult write_persisted_state(const fs::path& vault_root, const PersistedAppState& state) {
    auto text = state.to_json_text();
    if (!text)
        return std::unexpected(std::move(text.error()).context("The vault state was not saved"));
    return write_state_text(vault_root / kStateFileName, *text);
}

}  // namespace ombrix::app
