#include "ui/dialogs/password/password_state.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay password_overlay() {
    return Overlay{
        .id = "e2ee-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.password.password_dialog_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.password.password_dialog_open = false; },
        .render = &render_modal_frame,
        .input = FocusSlot::PasswordInput,
        .escape_priority = 28,
    };
}

}  // namespace ombrix::app

namespace ombrix::app {

void open_password_dialog(AppWindow& w, const std::filesystem::path& target,
                          PasswordDialogMode mode, ui::Context<AppWindow>& cx) {
    PasswordDialogState& p = w.password;
    p.password_dialog_open = true;
    p.password_dialog_mode = mode;
    p.password_dialog_target = target;
    p.password_dialog_error.reset();
    w.update_editor(p.password_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    cx.notify();
}

}  // namespace ombrix::app
