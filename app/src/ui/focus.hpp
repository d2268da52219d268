#pragma once

// Which element holds keyboard focus, decided afresh every frame from the
// window's state: the claiming dialog's input, else what the user focused
// while it is shown, else the window root while a dialog or menu is open,
// else the active view or the window root.

#include <cstdint>
#include <optional>
#include <vector>

#include "shell_state/right_panel_tab.hpp"
#include "ui/document/view_kind.hpp"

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

// How an open overlay claims keyboard focus.
enum class FocusClaim : uint8_t {
    None,
    Takes,          // focus moves to its slot
    KeepsOwnInput,  // focus on its slot stays; otherwise the next claim decides
};

struct FocusClaimEntry {
    FocusClaim claim = FocusClaim::Takes;
    FocusSlot slot = FocusSlot::Root;
    friend bool operator==(const FocusClaimEntry&, const FocusClaimEntry&) = default;
};

// The window's state that decides focus.
struct FocusFlags {
    // Claims of the open overlays, strongest first (from the overlay table).
    std::vector<FocusClaimEntry> claims;
    // Inputs shown by open overlays.
    std::vector<FocusSlot> overlay_inputs;
    // An open overlay owns the keyboard: focus stays on an overlay input or
    // goes to the root, never to an editor, a board or a region's input.
    bool overlay_owns_keys = false;
    bool find_bar_open = false;
    bool left_sidebar_open = true;
    bool show_tree_filter = false;
    bool right_sidebar_open = true;
    RightPanelTab right_panel_tab = RightPanelTab::Links;
    bool show_property_input = false;
    bool terminal_open = false;
    bool show_graph_view = false;
    ViewKind view_kind = ViewKind::Markdown;
    bool is_editing = false;
};

// Whether the focused slot is one of the elements the flags show.
bool has_mounted_child_focus(const FocusFlags& flags, std::optional<FocusSlot> focused);

// The slot to focus, or none when focus stays where it is.
std::optional<FocusSlot> choose_focus_target(const FocusFlags& flags,
                                             std::optional<FocusSlot> focused);

}  // namespace ombrix::app
