#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/file_tree/file_commands.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::AnyElement render_rename(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance.i18n;
    auto button = [](std::string id, std::string label) {
        return ui::div()
            .id(std::move(id))
            .py(ui::px(4))
            .px(ui::px(12))
            .rounded(ui::px(6))
            .text_size(ui::px(12))
            .cursor_pointer()
            .child(ui::text(std::move(label)));
    };
    ui::Div card =
        ui::div()
            .id("rename-modal-card")
            .w(ui::px(380))
            .rounded(ui::px(8))
            .bg(r.surface)
            .border_1()
            .border_color(r.accent)
            .p(ui::px(16))
            .flex_col()
            .gap(ui::px(12))
            .child(ui::div()
                       .text_size(ui::px(14))
                       .font_weight(uint16_t{700})
                       .text_color(r.accent_alt)
                       .child(ui::text(std::string(t.t("modal.rename.title")))))
            .child(ui::div()
                       .id("rename-input-box")
                       .w_full()
                       .h(ui::px(40))
                       .rounded(ui::px(6))
                       .border_1()
                       .border_color(r.border_strong)
                       .bg(r.panel)
                       .overflow_hidden()
                       .child(w.rename.rename_input.entity))
            .child(
                ui::div()
                    .flex_row()
                    .items_center()
                    .justify_between()
                    .child(ui::div()
                               .text_size(ui::px(12))
                               .text_color(r.text_faint)
                               .child(ui::text(std::string(t.t("modal.common.enter_esc_hint")))))
                    .child(
                        ui::div()
                            .flex_row()
                            .gap(ui::px(8))
                            .child(
                                button("rename-cancel-btn", std::string(t.t("modal.common.cancel")))
                                    .bg(r.border)
                                    .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                             ui::Window&, Cx& c) {
                                        self.rename.rename_target.reset();
                                        c.notify();
                                    })))
                            .child(button("rename-confirm-btn",
                                          std::string(t.t("modal.common.confirm")))
                                       .bg(r.success)
                                       .text_color(r.panel)
                                       .font_weight(uint16_t{700})
                                       .on_click(cx.listener(
                                           [](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                              Cx& c) { confirm_rename(self, c); })))));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace

Overlay rename_overlay() {
    return Overlay{
        .id = "rename-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.rename.rename_target.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.rename.rename_target.reset(); },
        .render = &render_rename,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::RenameInput,
        .focus_rank = 4,
        .input = FocusSlot::RenameInput,
        .escape_priority = 11,
    };
}

}  // namespace ombrix::app
