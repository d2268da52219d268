// Choosing the theme and the language of the window.

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "shell_state/global_state.hpp"
#include "theme/theme_presets.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/appearance/theme_status.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/dialogs/plugin_preferences/plugin_preferences_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/dialogs/tag_rename/tag_rename_state.hpp"
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/find/find_state.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/update/update_state.hpp"

namespace ombrix::app {

namespace {

// After the active pack changed: the window's code, both state files, the
// status text in the new language and a redraw.
void adopt_active_locale(AppWindow& w, WindowCx& cx) {
    AppearanceState& a = *w.appearance;
    // The caller must have switched the pack already, since the code and the name used below are
    // read from the active one.
    a.locale = a.i18n.active_pack().code;
    sync_canvas_board_language(w);
    auto file = global_state_file(w.env.home);
    // The file is loaded again right before saving and the locale alone is replaced, so the other
    // global settings keep the values just read.
    OmbrixGlobalState global = OmbrixGlobalState::load(file);
    global.locale = Locale::from_code(a.locale);
    global.save(file);
    set_status(w, PackText{.key = "status.locale_switched",
                           .args = {{"name", a.i18n.active_pack().name.str()}}});
    persist_app_state(w);
    cx.notify();
}

}  // namespace

// Worked out on each call from the stored id and flag, as are the roles built on it, so a theme
// change needs no cached colours refreshed here.
ThemePalette AppWindow::palette() const {
    return window_palette(appearance->theme_id, appearance->light_mode);
}

ThemeRoles AppWindow::roles() const {
    return theme_roles(palette());
}

// Editors hold their own copy of the light flag, so this must run after `light_mode` is set. An
// input added to the window has to join this list, or it keeps its old flag when the theme
// changes.
void sync_editors_theme(AppWindow& w, WindowCx& cx) {
    for (EditorInput* input :
         {&w.doc->editor, &w.rename->rename_input, &w.search->search_input, &w.find->find_input,
          &w.find->replace_input, &w.command_palette->palette_input, &w.preview->property_input,
          &w.vault_switcher->vault_path_input, &w.tag_rename->tag_rename_input,
          &w.right_sidebar->sidebar_filter_input, &w.quick_capture->quick_capture_input,
          &w.agent->agent_command_input, &w.agent->agent_prompt_input, &w.agent->api_key_input,
          &w.update->update_feed_input, &w.shortcuts->shortcut_filter_input,
          &w.terminal->terminal_input, &w.marketplace->marketplace_query_input}) {
        input->entity.update(cx.app(), [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
            e.light_theme = w.appearance->light_mode;
            ecx.notify();
        });
    }
    // These editors sit in a container by name, so the loop reaches those that exist now; one
    // created later has to receive the flag when it is made.
    for (auto& [name, input] : w.plugin_prefs->plugin_pref_editors) {
        input.entity.update(cx.app(), [&](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
            e.light_theme = w.appearance->light_mode;
            ecx.notify();
        });
    }
}

void set_theme_id(AppWindow& w, std::string_view theme_id, WindowCx& cx) {
    AppearanceState& a = *w.appearance;
    a.theme_id = std::string(theme_id);
    // Compared exactly, and set before the sync below reads it. The id itself is not checked: an
    // unknown one is stored as given and counts as dark.
    a.light_mode = theme_id == "catppuccin-latte";
    sync_editors_theme(w, cx);
    set_theme_status(w, "status.theme_set");
    persist_app_state(w);
    cx.notify();
}

// Moves to the next pack, then takes the same path as an explicit choice, so the status text and
// both saves follow either way.
void toggle_locale(AppWindow& w, WindowCx& cx) {
    w.appearance->i18n.cycle_active();
    adopt_active_locale(w, cx);
}

bool set_locale_code(AppWindow& w, std::string_view code, WindowCx& cx) {
    // Returning before adopt_active_locale is what leaves the state files and the status text
    // untouched for an unknown code.
    if (!w.appearance->i18n.set_active_code(code)) return false;
    adopt_active_locale(w, cx);
    return true;
}

}  // namespace ombrix::app
