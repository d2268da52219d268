#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/locale.hpp"
#include "ombrix/core/error.hpp"
#include "ombrix/core/json_fwd.hpp"
#include "ombrix/workspace/workspace.hpp"
#include "shell_state/right_panel_tab.hpp"
#include "theme/theme_mode.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

inline constexpr const char* kStateFileName = ".ombrix_state.json";
inline constexpr const char* kLegacyStateFileName = ".tarn_editor_state.json";

// How the window looked when the vault was last used, as stored in the
// vault's state file. Values are plain copies; the window checks what it
// restores.
struct PersistedAppState {
    ThemeMode theme_mode = ThemeMode::Dark;
    std::string theme_id = "catppuccin-mocha";
    Locale locale;
    float preview_font_size = 15.0f;
    bool readable_line_width = true;
    bool auto_save = true;
    bool left_sidebar_open = true;
    bool right_sidebar_open = true;
    float left_sidebar_width = 260.0f;
    float right_sidebar_width = 280.0f;
    std::vector<std::string> bookmarks;           // relative to the vault root
    std::vector<std::string> recent_vaults;       // absolute
    std::optional<std::string> last_active_file;  // relative to the vault root
    std::vector<std::string> open_tabs;           // the active pane's file tabs, relative
    std::vector<std::string> pinned_tabs;         // the pinned subset of open_tabs
    std::vector<std::string> collapsed_folders;   // relative, sorted
    bool is_editing = false;
    bool split_preview = false;
    RightPanelTab right_panel_tab = RightPanelTab::Links;
    bool file_tree_sort_desc = false;
    std::string acp_command = "gemini --experimental-acp";
    std::optional<workspace::PersistedPaneLayout> pane_layout;

    // Pretty JSON with the keys in declaration order; fails only when the
    // pane layout holds text that is not valid UTF-8.
    core::Result<std::string> to_json_text() const;

    // Reads a state document. Keys in any order, unknown keys skipped,
    // missing keys defaulted; a duplicate key, a wrong type or an unknown
    // variant refuses the document. A refused `pane_layout` alone only drops
    // the layout (with a warning).
    static core::Result<PersistedAppState> from_json_text(std::string_view text);
    // The same from a document already read.
    static core::Result<PersistedAppState> from_json(const core::Json& json);

    friend bool operator==(const PersistedAppState&, const PersistedAppState&) = default;
};

// Reads `.ombrix_state.json` of the vault, or `.tarn_editor_state.json` when
// the new file cannot be read at all. Absent when neither reads or the text
// read is no valid state (that file is then kept as "<name>.invalid").
std::optional<PersistedAppState> load_persisted_state(const fs::path& vault_root);

// Writes `.ombrix_state.json` of the vault whole, through a temporary file.
core::VoidResult write_persisted_state(const fs::path& vault_root, const PersistedAppState& state);

}  // namespace ombrix::app
