#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"

#include "ui/app_window.hpp"
#include "ui/operations.hpp"
#include "ui/vault_session/vault_session.hpp"

namespace ombrix::app {

ui::AnyElement render_vault_switcher(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                     ui::Context<AppWindow>& cx);

Overlay vault_switcher_overlay() {
    return Overlay{
        .id = "vault-switcher",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.vault_switcher.vault_switcher_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.vault_switcher.vault_switcher_open = false; },
        .render = &render_vault_switcher,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::VaultPathInput,
        .focus_rank = 6,
        .input = FocusSlot::VaultPathInput,
        .escape_priority = 20,
        .black_backdrop_alpha = 0x99,
    };
}

}  // namespace ombrix::app

namespace ombrix::app {

void handle_vault_path_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                   ui::Context<AppWindow>& cx) {
    if (e.is<MarkdownEditorEvent::Submitted>()) submit_vault_switch(w, cx);
}

}  // namespace ombrix::app
