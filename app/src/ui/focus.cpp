/*
 * Decides which slot should hold the keyboard, as pure functions of a FocusFlags snapshot and the
 * slot focused now, with no state and no window access. Overlay claims are tried first, then the
 * overlay that owns the keys, then whatever the user focused if it is still shown, and last the
 * default for the current view. A result of none means that focus must not be touched, not that
 * nothing should have it. New slots must be handled in has_mounted_child_focus, or focus on them
 * is taken away in the next pass.
 */
#include "ui/focus.hpp"

#include <algorithm>

namespace ombrix::app {

namespace {

bool contains(const std::vector<FocusSlot>& slots, FocusSlot slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

// Both parts are needed: a Markdown note in preview and a board with is_editing set have no source
// editor, so neither the main editor nor the find inputs count as shown.
bool is_source_view(const FocusFlags& f) {
    return f.view_kind == ViewKind::Markdown && f.is_editing;
}

}  // namespace

// The first switch settles overlay, sidebar and panel slots, which can be shown beside the graph
// view; the four slots that live in the document area break out of it to the graph check below.
// Root counts as no child, so a view with a default of its own can take the keys from it.
bool has_mounted_child_focus(const FocusFlags& f, std::optional<FocusSlot> focused) {
    if (!focused) return false;
    switch (*focused) {
        case FocusSlot::PaletteInput:
        case FocusSlot::SearchInput:
        case FocusSlot::RenameInput:
        case FocusSlot::TagRenameInput:
        case FocusSlot::VaultPathInput:
        case FocusSlot::UpdateFeedInput:
        case FocusSlot::PasswordInput:
        case FocusSlot::QuickCaptureInput:
        case FocusSlot::MarketplaceQueryInput:
        case FocusSlot::PluginPreferenceInput:
        case FocusSlot::ShortcutFilterInput:
            return contains(f.overlay_inputs, *focused);
        case FocusSlot::FindInput:
        case FocusSlot::ReplaceInput:
            return f.find_bar_open && !f.show_graph_view && is_source_view(f);
        case FocusSlot::TreeFilterInput:
            return f.left_sidebar_open && f.show_tree_filter;
        case FocusSlot::SidebarFilterInput:
            return f.right_sidebar_open && (f.right_panel_tab == RightPanelTab::Links ||
                                            f.right_panel_tab == RightPanelTab::Outline ||
                                            f.right_panel_tab == RightPanelTab::Tags);
        case FocusSlot::AgentCommandInput:
        case FocusSlot::AgentPromptInput:
        case FocusSlot::ApiKeyInput:
            // The agent panel shows in the right sidebar's AI tab and as the
            // active view of the editor area.
            return (f.right_sidebar_open && f.right_panel_tab == RightPanelTab::Ai) ||
                   (f.view_kind == ViewKind::AgentChat && !f.show_graph_view);
        case FocusSlot::TerminalInput:
            return f.terminal_open || f.view_kind == ViewKind::Terminal;
        case FocusSlot::PropertyInput:
            // Shown in the preview's properties panel; counted while the
            // right sidebar is open on Links, as the window always did.
            return f.right_sidebar_open && f.right_panel_tab == RightPanelTab::Links &&
                   f.show_property_input;
        case FocusSlot::Root:
            return false;
        case FocusSlot::MainEditor:
        case FocusSlot::CanvasBoard:
        case FocusSlot::DrawingBoard:
        case FocusSlot::BaseBoard:
            break;
    }
    // The graph takes the document's place, so view_kind may still say Canvas while that board is
    // not shown.
    if (f.show_graph_view) return false;
    switch (*focused) {
        case FocusSlot::MainEditor:
            return is_source_view(f);
        case FocusSlot::CanvasBoard:
            return f.view_kind == ViewKind::Canvas;
        case FocusSlot::DrawingBoard:
            return f.view_kind == ViewKind::Drawing;
        case FocusSlot::BaseBoard:
            return f.view_kind == ViewKind::Base;
        default:
            return false;
    }
}

std::optional<FocusSlot> choose_focus_target(const FocusFlags& f,
                                             std::optional<FocusSlot> focused) {
    // Claims are read strongest first. With claims {KeepsOwnInput RenameInput, Takes
    // PaletteInput}, focus on RenameInput stays, while focus anywhere else moves to PaletteInput.
    std::optional<FocusSlot> target;
    for (const auto& claim : f.claims) {
        if (claim.claim == FocusClaim::KeepsOwnInput) {
            if (focused == claim.slot) return std::nullopt;
            continue;
        }
        if (claim.claim == FocusClaim::Takes) {
            target = claim.slot;
            break;
        }
    }
    if (!target && f.overlay_owns_keys) {
        // A dialog or menu without a claim of its own: its inputs keep the
        // keys they were given, else the root takes them, so that nothing
        // behind it hears a key.
        if (focused && contains(f.overlay_inputs, *focused)) return std::nullopt;
        target = FocusSlot::Root;
    }
    if (!target) {
        if (has_mounted_child_focus(f, focused)) return std::nullopt;
        if (f.show_graph_view) {
            target = FocusSlot::Root;
        } else if (f.view_kind == ViewKind::Canvas) {
            target = FocusSlot::CanvasBoard;
        } else if (f.view_kind == ViewKind::Drawing) {
            target = FocusSlot::DrawingBoard;
        } else if (is_source_view(f)) {
            target = FocusSlot::MainEditor;
        } else {
            // Base, terminal and agent views end here: the check above keeps what the user focused
            // in them, but nothing inside them is focused unasked.
            target = FocusSlot::Root;
        }
    }
    // target is set on each path that gets here, so this is equal only when that slot already has
    // focus.
    if (focused == target) return std::nullopt;
    return target;
}

}  // namespace ombrix::app
