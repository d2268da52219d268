/*
 * Registers the password dialog as an overlay tied to the password input's focus slot, and
 * prepares its state for opening. Opening sets the flag that the overlay's is_open reads; drawing
 * and confirming then work from the target and mode stored with it.
 */
#include "ui/dialogs/password/password_state.hpp"

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/overlay_input.hpp"

namespace ombrix::app {

// Declared here so the overlay entry can point to it; the signature must stay the same as the
// definition's.
ui::AnyElement render_password_dialog(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                      ui::Context<AppWindow>& cx);

Overlay password_overlay() {
    return with_input(
        Overlay{
            .id = "e2ee-modal",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.password->password_dialog_open; },
            .close = [](AppWindow& w, Overlay::Cx&) { w.password->password_dialog_open = false; },
            .render = &render_password_dialog,
            // Typing goes into the password, never into the note behind it.
            .escape_priority = 28,
        },
        FocusSlot::PasswordInput, -2);
}

// Mode, target, message and input are all reset together, so nothing typed or reported for an
// earlier file carries over to this one.
void open_password_dialog(AppWindow& w, const std::filesystem::path& target,
                          PasswordDialogMode mode, ui::Context<AppWindow>& cx) {
    PasswordDialogState& p = *w.password;
    p.password_dialog_open = true;
    p.password_dialog_mode = mode;
    p.password_dialog_target = target;
    p.password_dialog_error.reset();
    w.update_editor(p.password_input, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
        e.masked = true;
        e.set_content("", ecx);
    });
    cx.notify();
}

}  // namespace ombrix::app
