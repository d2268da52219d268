// Focus arbitration on the real window: the window's flags decide, the
// handles are the editors', boards' and root's.

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

FocusFlags AppWindow::focus_flags() const {
    FocusFlags f;
    f.palette_open = palette_open;
    f.marketplace_open = marketplace_open;
    f.shortcuts_open = shortcuts_open;
    f.search_modal_open = search_modal_open;
    f.rename_open = rename_target.has_value();
    f.tag_rename_open = tag_rename_source.has_value();
    f.vault_switcher_open = vault_switcher_open;
    f.quick_capture_open = quick_capture_open;
    f.settings_open = settings_open;
    f.password_dialog_open = password_dialog_open;
    f.find_bar_open = find_bar_open;
    f.plugin_preferences_open = plugin_preferences_open;
    f.left_sidebar_open = left_sidebar_open;
    f.show_tree_filter = show_tree_filter;
    f.right_sidebar_open = right_sidebar_open;
    f.right_panel_tab = right_panel_tab;
    f.show_property_input = show_property_input;
    f.terminal_open = terminal_open;
    f.show_graph_view = show_graph_view;
    f.view_kind = view_kind;
    f.is_editing = is_editing;
    return f;
}

ui::FocusHandle AppWindow::handle_for(FocusSlot slot) const {
    switch (slot) {
        case FocusSlot::PaletteInput:
            return palette_input.focus;
        case FocusSlot::MarketplaceQueryInput:
            return marketplace_query_input.focus;
        case FocusSlot::ShortcutFilterInput:
            return shortcut_filter_input.focus;
        case FocusSlot::SearchInput:
            return search_input.focus;
        case FocusSlot::RenameInput:
            return rename_input.focus;
        case FocusSlot::TagRenameInput:
            return tag_rename_input.focus;
        case FocusSlot::VaultPathInput:
            return vault_path_input.focus;
        case FocusSlot::QuickCaptureInput:
            return quick_capture_input.focus;
        case FocusSlot::UpdateFeedInput:
            return update_feed_input.focus;
        case FocusSlot::PasswordInput:
            return password_input.focus;
        case FocusSlot::FindInput:
            return find_input.focus;
        case FocusSlot::ReplaceInput:
            return replace_input.focus;
        case FocusSlot::TreeFilterInput:
            return tree_filter_input.focus;
        case FocusSlot::SidebarFilterInput:
            return sidebar_filter_input.focus;
        case FocusSlot::AgentCommandInput:
            return agent_command_input.focus;
        case FocusSlot::AgentPromptInput:
            return agent_prompt_input.focus;
        case FocusSlot::ApiKeyInput:
            return api_key_input.focus;
        case FocusSlot::TerminalInput:
            return terminal_input.focus;
        case FocusSlot::PropertyInput:
            return property_input.focus;
        case FocusSlot::MainEditor:
            return editor.focus;
        case FocusSlot::CanvasBoard:
            return canvas_board.focus;
        case FocusSlot::DrawingBoard:
            return drawing_board.focus;
        case FocusSlot::BaseBoard:
            return base_board.focus;
        case FocusSlot::PluginPreferenceInput:
            return {};
        case FocusSlot::Root:
            return focus_handle;
    }
    return focus_handle;
}

std::optional<FocusSlot> AppWindow::focused_slot(const ui::Window& window) const {
    auto focused = window.focused();
    if (!focused) return std::nullopt;
    for (uint8_t i = 0; i <= static_cast<uint8_t>(FocusSlot::Root); ++i) {
        auto slot = static_cast<FocusSlot>(i);
        ui::FocusHandle h = handle_for(slot);
        if (h.valid() && h.id() == *focused) return slot;
    }
    return std::nullopt;
}

bool AppWindow::has_mounted_child_focus(const ui::Window& window) const {
    return app::has_mounted_child_focus(focus_flags(), focused_slot(window));
}

void AppWindow::sync_window_focus(ui::Window& window) {
    auto target = choose_focus_target(focus_flags(), focused_slot(window));
    if (!target) return;
    ui::FocusHandle h = handle_for(*target);
    if (h.valid() && window.focused() != h.id()) window.focus(h);
}

}  // namespace ombrix::app
