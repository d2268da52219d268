// Theme, readable width and zen mode from commands and settings.

#include "i18n/locale.hpp"
#include "i18n/pick_text.hpp"
#include "theme/theme_presets.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/appearance/theme_status.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

// Switches between the two Catppuccin themes, so a different theme chosen earlier is replaced by
// one of them. The flag has to change before sync_editors_theme, which copies it into the editors.
void toggle_theme(AppWindow& w, WindowCx& cx) {
    AppearanceState& a = *w.appearance;
    a.light_mode = !a.light_mode;
    a.theme_id = a.light_mode ? "catppuccin-latte" : "catppuccin-mocha";
    set_theme_status(w, "status.theme_switched");
    sync_editors_theme(w, cx);
    persist_app_state(w);
    cx.notify();
}

void toggle_readable_line_width(AppWindow& w, WindowCx& cx) {
    w.appearance->readable_line_width = !w.appearance->readable_line_width;
    persist_app_state(w);
    cx.notify();
}

void toggle_zen_mode(AppWindow& w, WindowCx& cx) {
    ChromeState& c = *w.chrome;
    if (!c.zen_mode) {
        // Recorded on entry alone, while `zen_mode` is still false: left open and right closed
        // comes back as just that, whatever was toggled in between. Unlike the toggles above, this
        // one does not call persist_app_state.
        c.sidebar_open_before_zen = {c.left_sidebar_open, c.right_sidebar_open};
        c.left_sidebar_open = false;
        c.right_sidebar_open = false;
        set_status(w, LocalText{"🧘 已进入专注写作模式", "🧘 Focus mode on"});
    } else {
        c.left_sidebar_open = c.sidebar_open_before_zen.first;
        c.right_sidebar_open = c.sidebar_open_before_zen.second;
        set_status(w, LocalText{"已退出专注写作模式", "Focus mode off"});
    }
    c.zen_mode = !c.zen_mode;
    cx.notify();
}

}  // namespace ombrix::app
