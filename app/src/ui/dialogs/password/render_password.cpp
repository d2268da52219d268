// The note password dialog: title by mode, the target, an error box, the
// masked input and the two buttons.

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/password/password_ops.hpp"

namespace ombrix::app {

ui::AnyElement render_password_dialog(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                      ui::Context<AppWindow>& cx) {
    using Cx = ui::Context<AppWindow>;
    const PasswordDialogState& p = w.password;
    const bool encrypt = p.password_dialog_mode == PasswordDialogMode::Encrypt;
    std::string name = "目标文件";
    if (p.password_dialog_target) {
        std::string file = p.password_dialog_target->filename().string();
        if (!file.empty() && core::is_valid_utf8(file)) name = std::move(file);
    }
    auto close = [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
        self.password.password_dialog_open = false;
        c.notify();
    };
    ui::Div card =
        ui::div()
            .id("e2ee-modal-card")
            .w(ui::px(460))
            .p(ui::px(20))
            .rounded(ui::px(8))
            .bg(r.surface)
            .border_1()
            .border_color(r.warning)
            .flex_col()
            .gap(ui::px(12))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .id("e2ee-modal-title")
                                  .text_size(ui::px(14))
                                  .font_weight(uint16_t{700})
                                  .text_color(r.warning)
                                  .child(ui::text(encrypt ? "🔐 端到端加密笔记 (E2EE Encrypt)"
                                                          : "🔓 解锁端到端加密笔记 (E2EE Unlock)")))
                       .child(ui::div()
                                  .id("e2ee-modal-close-btn")
                                  .py(ui::px(2))
                                  .px(ui::px(8))
                                  .rounded(ui::px(4))
                                  .cursor_pointer()
                                  .text_size(ui::px(12))
                                  .text_color(r.danger)
                                  .child(ui::text("✕"))
                                  .on_click(cx.listener(close))))
            .child(ui::div()
                       .id("e2ee-modal-description")
                       .text_size(ui::px(12))
                       .line_height(ui::px(18))
                       .text_color(r.text_muted)
                       .child(ui::text(fmt::format(
                           "目标文档: {}。加密后本地与云端（百度网盘/WebDAV）仅保留 AES-256-CTR + "
                           "HMAC 密文，服务器与网盘端无法查看明文。",
                           name))));
    if (p.password_dialog_error) {
        card.child(ui::div()
                       .id("e2ee-modal-error")
                       .py(ui::px(6))
                       .px(ui::px(12))
                       .rounded(ui::px(6))
                       .bg(r.error_background)
                       .border_1()
                       .border_color(r.danger)
                       .text_size(ui::px(12))
                       .text_color(r.danger)
                       .child(ui::text(fmt::format("⚠️ {}", *p.password_dialog_error))));
    }
    card.child(ui::div()
                   .id("e2ee-password-box")
                   .w_full()
                   .h(ui::px(40))
                   .rounded(ui::px(6))
                   .border_1()
                   .border_color(r.border_strong)
                   .bg(r.panel)
                   .overflow_hidden()
                   .child(p.password_input.entity))
        .child(ui::div()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .child(ui::div()
                              .text_size(ui::px(12))
                              .text_color(r.text_faint)
                              .child(ui::text("按 Enter 确认 / Esc 取消")))
                   .child(ui::div()
                              .flex_row()
                              .gap(ui::px(8))
                              .child(ui::div()
                                         .id("e2ee-cancel-btn")
                                         .py(ui::px(4))
                                         .px(ui::px(12))
                                         .rounded(ui::px(6))
                                         .bg(r.border)
                                         .text_size(ui::px(12))
                                         .cursor_pointer()
                                         .child(ui::text("取消"))
                                         .on_click(cx.listener(close)))
                              .child(ui::div()
                                         .id("e2ee-confirm-btn")
                                         .py(ui::px(4))
                                         .px(ui::px(12))
                                         .rounded(ui::px(6))
                                         .bg(r.warning)
                                         .text_color(r.panel)
                                         .font_weight(uint16_t{700})
                                         .text_size(ui::px(12))
                                         .cursor_pointer()
                                         .child(ui::text(encrypt ? "🔐 确认加密" : "🔓 解锁查看"))
                                         .on_click(cx.listener(
                                             [](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { submit_note_password(self, c); })))));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace ombrix::app
