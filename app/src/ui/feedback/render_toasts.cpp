/*
 * Builds the toast stack as a column pinned to the window's lower right, drawn anew from the
 * feedback state each time it is called. Drawing only reads that state; the toasts' order in the
 * vector is their order from top to bottom. The one way back is the dismiss button, whose listener
 * removes its toast by id and asks for a redraw.
 */
#include "ui/feedback/render_toasts.hpp"

#include <fmt/core.h>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"

namespace ombrix::app {

ui::Div render_toasts(const AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx) {
    // While the agent panel is open its composer fills the bottom of the
    // right sidebar: the toasts stand left of the sidebar, clear of its
    // buttons.
    const bool agent_panel_open =
        w.chrome->right_sidebar_open && w.right_sidebar->right_panel_tab == RightPanelTab::Ai;
    // The gap from the window's right edge: 24 px, or with the agent panel open in a 300 px
    // sidebar 24 + 300 + 4 = 328 px.
    const float right = 24 + (agent_panel_open ? w.chrome->right_sidebar_width + 4 : 0);
    ui::Div stack = ui::div()
                        .id("toast-stack")
                        .absolute()
                        .right(ui::px(right))
                        .bottom(ui::px(32))
                        .flex_col()
                        .gap(ui::rems(0.5f))
                        .items_end();
    for (const auto& toast : w.feedback->toasts) {
        ToastLook look = toast_look(toast.kind, r);
        // The click comes long after this loop, when the vector may have changed, so the listener
        // holds a copy of the id, not a reference or an index.
        uint64_t id = toast.id;
        // The toast's id is part of both element ids, so the pills and their buttons stay distinct
        // between neighbours and from one drawing to the next.
        stack.child(
            ui::div()
                .id(fmt::format("toast-pill-{}", id))
                .px(ui::rems(0.75f))
                .py(ui::rems(0.375f))
                .rounded(ui::rems(0.5f))
                .border_1()
                .border_color(look.accent)
                .bg(look.background)
                .shadow_lg()
                .flex_row()
                .items_center()
                .gap(ui::rems(0.5f))
                .text_size(ui::rems(0.75f))
                .font_weight(600)
                .text_color(look.text)
                .whitespace_nowrap()
                .child(ui::div().child(ui::text(look.glyph)))
                .child(ui::div().child(ui::text(toast.message)))
                .child(ui::div()
                           .id(fmt::format("dismiss-toast-{}", id))
                           .ml(ui::rems(0.25f))
                           .px(ui::rems(0.25f))
                           .rounded(ui::rems(0.25f))
                           .cursor_pointer()
                           .text_size(ui::rems(0.75f))
                           .text_color(r.text_muted)
                           .hover([hover = r.border](ui::StyleBuilder& s) { s.bg(hover); })
                           .on_click(cx.listener([id](AppWindow& self, const ui::ClickEvent&,
                                                      ui::Window&, ui::Context<AppWindow>& wcx) {
                               // The click ends here and does not go on to what lies around or
                               // under the pill.
                               wcx.stop_propagation();
                               // A toast that has expired in the meantime matches no id, so the
                               // call then does nothing.
                               dismiss_toast(self.feedback->toasts, id);
                               wcx.notify();
                           }))
                           .child(ui::text("✕"))));
    }
    return stack;
}

}  // namespace ombrix::app
