#pragma once

// Which element holds keyboard focus, decided afresh every frame from the
// window's flags: the topmost dialog's input, else what the user focused
// while it is shown, else the active view or the window root.

#include <cstdint>
#include <optional>

#include "shell_state/persisted_state.hpp"

namespace ombrix::app {

// Every focusable thing the window arbitrates between.
enum class FocusSlot : uint8_t {
    PaletteInput,
    MarketplaceQueryInput,
    ShortcutFilterInput,
    SearchInput,
    RenameInput,
    TagRenameInput,
    VaultPathInput,
    QuickCaptureInput,
    UpdateFeedInput,
    PasswordInput,
    FindInput,
    ReplaceInput,
    TreeFilterInput,
    SidebarFilterInput,
    AgentCommandInput,
    AgentPromptInput,
    ApiKeyInput,
    TerminalInput,
    PropertyInput,
    MainEditor,
    CanvasBoard,
    DrawingBoard,
    BaseBoard,
    PluginPreferenceInput,
    Root,
};

// The window's flags that decide focus.
struct FocusFlags {
    bool palette_open = false;
    bool marketplace_open = false;
    bool shortcuts_open = false;
    bool search_modal_open = false;
    bool rename_open = false;
    bool tag_rename_open = false;
    bool vault_switcher_open = false;
    bool quick_capture_open = false;
    bool settings_open = false;
    bool password_dialog_open = false;
    bool find_bar_open = false;
    bool plugin_preferences_open = false;
    bool left_sidebar_open = true;
    bool show_tree_filter = false;
    bool right_sidebar_open = true;
    RightPanelTab right_panel_tab = RightPanelTab::Links;
    bool show_property_input = false;
    bool terminal_open = false;
    bool show_graph_view = false;
    uint8_t view_kind = 0;
    bool is_editing = false;
};

// Whether the focused slot is one of the elements the flags show.
bool has_mounted_child_focus(const FocusFlags& flags, std::optional<FocusSlot> focused);

// The slot to focus, or none when focus stays where it is.
std::optional<FocusSlot> choose_focus_target(const FocusFlags& flags,
                                             std::optional<FocusSlot> focused);

}  // namespace ombrix::app
