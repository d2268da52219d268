// The note password dialog: title by mode, the target, an error box, the
// masked input and the two buttons.

#include <fmt/core.h>

#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "i18n/pick_text.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/overlays.hpp"
#include "ui/widgets/confirm_row.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/search_field.hpp"

namespace ombrix::app {

// Builds the card afresh from the password state on each call and changes none of that state
// itself; only the click handlers do. One mode flag picks both the title and the confirm label, so
// the two cannot disagree.
ui::AnyElement render_password_dialog(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                      ui::Context<AppWindow>& cx) {
    using Cx = ui::Context<AppWindow>;
    const PasswordDialogState& p = *w.password;
    const bool encrypt = p.password_dialog_mode == PasswordDialogMode::Encrypt;
    const std::string_view locale = w.appearance->locale;
    // Returns an owned string, so results can be moved into the widgets or outlive the picked
    // text.
    auto say = [locale](std::string_view chinese, std::string_view english) {
        return std::string(pick_text(locale, chinese, english));
    };
    // The generic words remain when there is no target, when the path has no last part (as with
    // "/v/a/"), or when the name is not valid UTF-8 and could not be drawn as text.
    std::string name = say("目标文件", "the file");
    if (p.password_dialog_target) {
        std::string file = p.password_dialog_target->filename().string();
        if (!file.empty() && core::is_valid_utf8(file)) name = std::move(file);
    }
    // Shared by the header's ✕ and the Cancel button, so both act alike. It lowers the same flag
    // the overlay's is_open reads, and notify brings the redraw; the handler works on the window
    // it is given, not on this call's references.
    auto close = [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
        self.password->password_dialog_open = false;
        c.notify();
    };
    // The description's format is chosen by locale while running, which is why it goes through
    // fmt::runtime: the compiler does not check it, so each translation must keep exactly one {}
    // for the name or formatting throws. The name is passed as an argument, so braces in a file
    // name such as "a{b}.md" appear as they are.
    ui::Div card =
        widgets::modal_card({.id = "e2ee-modal-card",
                             .width = 460,
                             .padding = 20,
                             .radius = 8,
                             .border = r.warning,
                             .shadow = widgets::CardShadow::None},
                            r)
            .child(widgets::modal_header(
                {.title = encrypt ? say("🔐 端到端加密笔记 (E2EE Encrypt)", "🔐 Encrypt Note (E2EE)")
                                  : say("🔓 解锁端到端加密笔记 (E2EE Unlock)",
                                        "🔓 Unlock Encrypted Note (E2EE)"),
                 .title_color = r.warning,
                 .title_id = "e2ee-modal-title",
                 .close = widgets::ModalClose{.id = "e2ee-modal-close-btn",
                                              .label = "✕",
                                              .look = widgets::CloseLook::Plain,
                                              .on_click = cx.listener(close)}},
                r))
            .child(ui::div()
                       .id("e2ee-modal-description")
                       .text_size(ui::px(12))
                       .line_height(ui::px(18))
                       .text_color(r.text_muted)
                       .child(ui::text(fmt::format(
                           fmt::runtime(say(
                               "目标文档: {}。加密后本地与云端（百度网盘/WebDAV）仅保留 "
                               "AES-256-CTR + HMAC 密文，服务器与网盘端无法查看明文。",
                               "Note: {}. Once encrypted, only AES-256-CTR + HMAC ciphertext is "
                               "kept on disk and in the cloud (WebDAV and the like); no server "
                               "can read the text.")),
                           name))));
    // Added between the description and the input because children appear in the order they are
    // added. The message comes ready made from submit_note_password, in the language current at
    // that time, and the box disappears once the optional is reset.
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
    // Appended after the optional error box, so these two come last with or without a message. The
    // confirm button calls submit_note_password, the same function that Enter in the input
    // reaches, so checks and messages belong there and not in the button's handler.
    card.child(widgets::search_field({.id = "e2ee-password-box"}, p.password_input, r))
        .child(widgets::confirm_row(
            {.hint = say("按 Enter 确认 / Esc 取消", "Enter to confirm / Esc to cancel"),
             .cancel = {.id = "e2ee-cancel-btn",
                        .label = say("取消", "Cancel"),
                        .on_click = cx.listener(close)},
             .confirm = {.id = "e2ee-confirm-btn",
                         .label = encrypt ? say("🔐 确认加密", "🔐 Encrypt")
                                          : say("🔓 解锁查看", "🔓 Unlock"),
                         .color = r.warning,
                         .on_click =
                             cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                            Cx& c) { submit_note_password(self, c); })}},
            r));
    // The card is finished here and moved into the backdrop; children must be added before this
    // point.
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace ombrix::app
