/*
 * Settings edits change the window's update state first and are then written to the global state
 * file, so what is in memory decides what gets saved.
 */
#include "ui/update/update_ops.hpp"

#include "i18n/locale.hpp"
#include "ombrix/core/unicode.hpp"
#include "shell_state/global_state.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"
#include "ui/update/update_state.hpp"

namespace ombrix::app {

void persist_update_settings(AppWindow& w) {
    auto file = global_state_file(w.env.home);
    // The file is loaded, changed in two fields and saved back; starting from a fresh object would
    // put defaults over the other global settings.
    OmbrixGlobalState global = OmbrixGlobalState::load(file);
    global.auto_update_enabled = w.update->auto_update_enabled;
    std::string_view feed = core::trim(w.update->update_feed_url);
    global.update_feed_url = feed.empty() ? default_update_feed_url() : std::string(feed);
    global.save(file);
}

void toggle_auto_update(AppWindow& w, WindowCx& cx) {
    // Flip before saving: persist_update_settings reads the flag from the window's state.
    w.update->auto_update_enabled = !w.update->auto_update_enabled;
    persist_update_settings(w);
    if (w.update->auto_update_enabled) {
        set_status(w, LocalText{"已开启后台自动检查更新", "Auto-update enabled"});
    } else {
        set_status(w, LocalText{"已关闭后台自动检查更新", "Auto-update disabled"});
    }
    cx.notify();
}

void handle_update_feed_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    if (e.is<MarkdownEditorEvent::Submitted>()) {
        trigger_update_check(w, false, cx);
        return;
    }
    auto* changed = e.get<MarkdownEditorEvent::Changed>();
    // Events other than Submitted and Changed end here, since `changed` is null for them.
    if (!changed) return;
    w.update->update_feed_url = std::string(core::trim(changed->text));
    persist_update_settings(w);
}

}  // namespace ombrix::app
