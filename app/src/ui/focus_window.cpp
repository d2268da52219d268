// Focus arbitration on the real window: the overlay table and the features'
// state decide, the handles are the editors', boards' and root's.

#include "ombrix/ui/window.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/overlays.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/update/update_state.hpp"

namespace ombrix::app {

// Takes a fresh snapshot on each call, so choose_focus_target never sees state from an earlier
// frame. The overlay table fills its part of f first; the assignments after it cover the sidebars,
// panels and the current view. A new field in FocusFlags keeps its default until it is filled
// here.
FocusFlags AppWindow::focus_flags(const ui::App& app) const {
    FocusFlags f;
    collect_overlay_focus(*this, app, f);
    f.find_bar_open = find->find_bar_open;
    f.left_sidebar_open = chrome->left_sidebar_open;
    f.show_tree_filter = tree->show_tree_filter;
    f.right_sidebar_open = chrome->right_sidebar_open;
    f.right_panel_tab = right_sidebar->right_panel_tab;
    f.show_property_input = preview->show_property_input;
    f.terminal_open = terminal->terminal_open;
    f.show_graph_view = graph_view->show_graph_view;
    f.view_kind = doc->view_kind;
    f.is_editing = doc->is_editing;
    return f;
}

// Maps a slot to the handle that the window knows it by; focused_slot uses the same mapping
// backwards. An answer may be an invalid handle, so callers test valid() before they use it.
ui::FocusHandle AppWindow::handle_for(FocusSlot slot) const {
    switch (slot) {
        case FocusSlot::PaletteInput:
            return command_palette->palette_input.focus;
        case FocusSlot::MarketplaceQueryInput:
            return marketplace->marketplace_query_input.focus;
        case FocusSlot::ShortcutFilterInput:
            return shortcuts->shortcut_filter_input.focus;
        case FocusSlot::SearchInput:
            return search->search_input.focus;
        case FocusSlot::RenameInput:
            return rename->rename_input.focus;
        case FocusSlot::TagRenameInput:
            return tag_rename->tag_rename_input.focus;
        case FocusSlot::VaultPathInput:
            return vault_switcher->vault_path_input.focus;
        case FocusSlot::QuickCaptureInput:
            return quick_capture->quick_capture_input.focus;
        case FocusSlot::UpdateFeedInput:
            return update->update_feed_input.focus;
        case FocusSlot::PasswordInput:
            return password->password_input.focus;
        case FocusSlot::FindInput:
            return find->find_input.focus;
        case FocusSlot::ReplaceInput:
            return find->replace_input.focus;
        case FocusSlot::TreeFilterInput:
            return tree->tree_filter_input.focus;
        case FocusSlot::SidebarFilterInput:
            return right_sidebar->sidebar_filter_input.focus;
        case FocusSlot::AgentCommandInput:
            return agent->agent_command_input.focus;
        case FocusSlot::AgentPromptInput:
            return agent->agent_prompt_input.focus;
        case FocusSlot::ApiKeyInput:
            return agent->api_key_input.focus;
        case FocusSlot::TerminalInput:
            return terminal->terminal_input.focus;
        case FocusSlot::PropertyInput:
            return preview->property_input.focus;
        case FocusSlot::MainEditor:
            return doc->editor.focus;
        case FocusSlot::CanvasBoard:
            return boards->canvas_board.focus;
        case FocusSlot::DrawingBoard:
            return boards->drawing_board.focus;
        case FocusSlot::BaseBoard:
            return boards->base_board.focus;
        case FocusSlot::PluginPreferenceInput:
            // Many inputs share this slot, so no single handle stands for it; focused_slot looks
            // through plugin_pref_editors instead.
            return {};
        case FocusSlot::Root:
            return focus_handle;
    }
    // Reached only by a value outside the enum. The switch has no default, which lets the compiler
    // warn when a new slot is not mapped.
    return focus_handle;
}

// Translates the window's focused id back into a slot. Inputs with a handle of their own in
// handle_for are found by the loop; those that belong to a larger element are matched afterwards
// and reported as that element's slot.
std::optional<FocusSlot> AppWindow::focused_slot(const ui::Window& window) const {
    auto focused = window.focused();
    if (!focused) return std::nullopt;
    // The scan relies on Root being the last enumerator and on the values having no gaps: a slot
    // declared after Root would never be matched.
    for (uint8_t i = 0; i <= static_cast<uint8_t>(FocusSlot::Root); ++i) {
        auto slot = static_cast<FocusSlot>(i);
        ui::FocusHandle h = handle_for(slot);
        if (h.valid() && h.id() == *focused) return slot;
    }
    // The preferences dialog has one input per text setting.
    for (const auto& [name, input] : plugin_prefs->plugin_pref_editors) {
        if (input.focus.valid() && input.focus.id() == *focused) {
            return FocusSlot::PluginPreferenceInput;
        }
    }
    // The canvas board's card editor is part of the board.
    if (const CanvasBoard* canvas = canvas_board(*this);
        canvas && canvas->card_editor.focus.valid() && canvas->card_editor.focus.id() == *focused) {
        // Reporting the board's slot is what keeps the keys in the card editor: in a canvas view
        // choose_focus_target then sees the board as focused already and changes nothing.
        return FocusSlot::CanvasBoard;
    }
    // So are the inputs of its chrome, until one hands the keys back.
    if (const CanvasBoard* canvas = canvas_board(*this);
        canvas && !canvas->chrome.refocus_board && canvas->chrome.owns_focus(*focused)) {
        // Once refocus_board is set this match is skipped, so the chrome's input has no slot and
        // the canvas view's default hands the keys to the board.
        return FocusSlot::CanvasBoard;
    }
    // The base board's filter input is part of that board.
    if (const BaseBoard* base = base_board(*this);
        base && base->filter_editor.focus.valid() && base->filter_editor.focus.id() == *focused) {
        return FocusSlot::BaseBoard;
    }
    // Focus on an element unknown to the slots counts as no focus, so the next sync is free to
    // move it.
    return std::nullopt;
}

bool AppWindow::has_mounted_child_focus(const ui::Window& window, const ui::App& app) const {
    // The namespace is spelled out because the member function hides the free function of the same
    // name.
    return app::has_mounted_child_focus(focus_flags(app), focused_slot(window));
}

// Applies the decision to the real window: flags and focused slot go through choose_focus_target,
// and the resulting slot goes through handle_for to a handle.
void AppWindow::sync_window_focus(ui::Window& window, const ui::App& app) {
    // While a card is being edited its editor takes the keys. A press that
    // opened it also focused the board it landed on, after the board had
    // asked for the editor: the keys go on to the editor here.
    if (const CanvasBoard* canvas = canvas_board(*this);
        canvas && canvas->model.editing_node_id() &&
        window.focused() == boards->canvas_board.focus.id()) {
        // This must come before focused_slot is read below. The card editor then reports as
        // CanvasBoard, so the choice leaves it alone.
        window.focus(canvas->card_editor.focus);
    }
    auto target = choose_focus_target(focus_flags(app), focused_slot(window));
    // The request holds for one pass. It is cleared after focused_slot has read it and before the
    // early return, so that a pass without a target uses it up too.
    if (CanvasBoard* canvas = canvas_board(*this)) canvas->chrome.refocus_board = false;
    if (!target) return;
    ui::FocusHandle h = handle_for(*target);
    // A slot without a usable handle leaves focus as it is, and an element that already has focus
    // is not focused a second time.
    if (h.valid() && window.focused() != h.id()) window.focus(h);
}

}  // namespace ombrix::app
