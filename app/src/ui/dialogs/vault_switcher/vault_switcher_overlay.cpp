/*
 * Ties the vault switcher dialog to one flag in the window's state, which the overlay entry reads
 * to tell whether the dialog is open and clears to close it, while a submit in its path input
 * starts the switch.
 */
#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"

#include "ui/app_window.hpp"
#include "ui/overlay_input.hpp"
#include "ui/operations.hpp"
#include "ui/vault_session/vault_session.hpp"

namespace ombrix::app {

ui::AnyElement render_vault_switcher(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                     ui::Context<AppWindow>& cx);

Overlay vault_switcher_overlay() {
    return with_input(
        Overlay{
            .id = "vault-switcher",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.vault_switcher->vault_switcher_open; },
            .close = [](AppWindow& w,
                        Overlay::Cx&) { w.vault_switcher->vault_switcher_open = false; },
            .render = &render_vault_switcher,
            .escape_priority = 20,
            .black_backdrop_alpha = 0x99,
        },
        FocusSlot::VaultPathInput, 6);
}

}  // namespace ombrix::app

namespace ombrix::app {

void handle_vault_path_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                   ui::Context<AppWindow>& cx) {
    // Events other than a submit fall through without effect, so a path still being typed does not
    // start a switch from here.
    if (e.is<MarkdownEditorEvent::Submitted>()) submit_vault_switch(w, cx);
}

}  // namespace ombrix::app
