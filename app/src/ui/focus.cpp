#include "ui/focus.hpp"

namespace ombrix::app {

bool has_mounted_child_focus(const FocusFlags& f, std::optional<FocusSlot> focused) {
    if (!focused) return false;
    switch (*focused) {
        case FocusSlot::PaletteInput:
            return f.palette_open;
        case FocusSlot::SearchInput:
            return f.search_modal_open;
        case FocusSlot::RenameInput:
            return f.rename_open;
        case FocusSlot::TagRenameInput:
            return f.tag_rename_open;
        case FocusSlot::VaultPathInput:
            return f.vault_switcher_open;
        case FocusSlot::UpdateFeedInput:
            return f.settings_open;
        case FocusSlot::PasswordInput:
            return f.password_dialog_open;
        case FocusSlot::QuickCaptureInput:
            return f.quick_capture_open;
        case FocusSlot::FindInput:
        case FocusSlot::ReplaceInput:
            return f.find_bar_open && !f.show_graph_view && f.view_kind == 0 && f.is_editing;
        case FocusSlot::TreeFilterInput:
            return f.left_sidebar_open && f.show_tree_filter;
        case FocusSlot::SidebarFilterInput:
            return f.right_sidebar_open && (f.right_panel_tab == RightPanelTab::Links ||
                                            f.right_panel_tab == RightPanelTab::Outline ||
                                            f.right_panel_tab == RightPanelTab::Tags);
        case FocusSlot::AgentCommandInput:
        case FocusSlot::AgentPromptInput:
        case FocusSlot::ApiKeyInput:
            return f.right_sidebar_open && f.right_panel_tab == RightPanelTab::Ai;
        case FocusSlot::TerminalInput:
            return f.terminal_open;
        case FocusSlot::MarketplaceQueryInput:
            return f.marketplace_open;
        case FocusSlot::PropertyInput:
            // Shown in the preview's properties panel; counted while the
            // right sidebar is open on Links, as the window always did.
            return f.right_sidebar_open && f.right_panel_tab == RightPanelTab::Links &&
                   f.show_property_input;
        case FocusSlot::PluginPreferenceInput:
            return f.plugin_preferences_open;
        case FocusSlot::ShortcutFilterInput:
            return false;
        case FocusSlot::Root:
            return false;
        case FocusSlot::MainEditor:
        case FocusSlot::CanvasBoard:
        case FocusSlot::DrawingBoard:
        case FocusSlot::BaseBoard:
            break;
    }
    if (f.show_graph_view) return false;
    switch (*focused) {
        case FocusSlot::MainEditor:
            return f.view_kind == 0 && f.is_editing;
        case FocusSlot::CanvasBoard:
            return f.view_kind == 1;
        case FocusSlot::DrawingBoard:
            return f.view_kind == 2;
        case FocusSlot::BaseBoard:
            return f.view_kind == 3;
        default:
            return false;
    }
}

std::optional<FocusSlot> choose_focus_target(const FocusFlags& f,
                                             std::optional<FocusSlot> focused) {
    if (f.plugin_preferences_open && focused == FocusSlot::PluginPreferenceInput)
        return std::nullopt;
    FocusSlot target;
    if (f.palette_open) {
        target = FocusSlot::PaletteInput;
    } else if (f.marketplace_open) {
        target = FocusSlot::MarketplaceQueryInput;
    } else if (f.shortcuts_open) {
        target = FocusSlot::ShortcutFilterInput;
    } else if (f.search_modal_open) {
        target = FocusSlot::SearchInput;
    } else if (f.rename_open) {
        target = FocusSlot::RenameInput;
    } else if (f.tag_rename_open) {
        target = FocusSlot::TagRenameInput;
    } else if (f.vault_switcher_open) {
        target = FocusSlot::VaultPathInput;
    } else if (f.quick_capture_open) {
        target = FocusSlot::QuickCaptureInput;
    } else if (has_mounted_child_focus(f, focused)) {
        return std::nullopt;
    } else if (f.show_graph_view) {
        target = FocusSlot::Root;
    } else if (f.view_kind == 1) {
        target = FocusSlot::CanvasBoard;
    } else if (f.view_kind == 2) {
        target = FocusSlot::DrawingBoard;
    } else if (f.view_kind == 0 && f.is_editing) {
        target = FocusSlot::MainEditor;
    } else {
        target = FocusSlot::Root;
    }
    if (focused == target) return std::nullopt;
    return target;
}

}  // namespace ombrix::app
