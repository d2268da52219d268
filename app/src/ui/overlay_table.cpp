// The overlay table: every overlay of the window in stacking order (later
// entries lie above earlier ones). Entries drawn inside a region (the hover
// card, the find bar, the completion popup, the preview's selection and
// property field) come first; the root draws the rest above the regions,
// and the toast stack above all of them.

#include "ui/app_window.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/dialogs/about/about_state.hpp"
#include "ui/dialogs/delete_confirm/delete_confirm_state.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/plugin_consent/plugin_consent_state.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/overlays.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/search/search_state.hpp"

namespace ombrix::app {

std::span<const Overlay> overlay_table() {
    static const Overlay kTable[] = {
        // Drawn by their features inside the regions.
        hover_card_overlay(),
        completion_popup_overlay(),
        find_bar_overlay(),
        preview_selection_overlay(),
        property_input_overlay(),
        // Context menus.
        tree_context_menu_overlay(),
        editor_context_menu_overlay(),
        preview_context_menu_overlay(),
        tab_context_menu_overlay(),
        toolbar_overflow_overlay(),
        // Dialogs.
        rename_overlay(),
        move_overlay(),
        search_overlay(),
        palette_overlay(),
        templates_overlay(),
        settings_overlay(),
        vault_switcher_overlay(),
        trash_overlay(),
        tag_rename_overlay(),
        stats_overlay(),
        snapshots_overlay(),
        slides_overlay(),
        marketplace_overlay(),
        plugin_consent_overlay(),
        plugin_preferences_overlay(),
        password_overlay(),
        delete_confirm_overlay(),
        quick_capture_overlay(),
        shortcuts_overlay(),
        about_overlay(),
    };
    return kTable;
}

}  // namespace ombrix::app
