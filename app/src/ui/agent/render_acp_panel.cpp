// The agent panel's place in the right sidebar. Until the chat panel is
// built it shows what will appear here.

#include "ui/agent/render_acp_panel.hpp"

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/elements.hpp"
#include "i18n/locale.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

ui::AnyElement render_acp_panel(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>&) {
    bool zh = prefers_chinese(w.appearance.locale);
    return ui::AnyElement(
        ui::div()
            .id("acp-panel")
            .flex_1()
            .min_h(ui::px(0))
            .flex_col()
            .items_center()
            .justify_center()
            .gap(ui::px(8))
            .text_size(ui::px(12))
            .text_color(r.text_faint)
            .child(ui::text("🤖"))
            .child(ui::text(zh ? "AI 助手面板即将到来" : "The agent panel is coming")));
}

}  // namespace ombrix::app
