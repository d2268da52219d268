#include "ui/dialogs/vault_switcher/vault_switcher_state.hpp"

#include "ui/app_window.hpp"
#include "ui/operations.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

Overlay vault_switcher_overlay() {
    return Overlay{
        .id = "vault-switcher",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.vault_switcher.vault_switcher_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.vault_switcher.vault_switcher_open = false; },
        .render = &render_modal_frame,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::VaultPathInput,
        .focus_rank = 6,
        .input = FocusSlot::VaultPathInput,
        .escape_priority = 20,
    };
}

}  // namespace ombrix::app

namespace ombrix::app {

void handle_vault_path_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                   ui::Context<AppWindow>& cx) {
    if (!e.is<MarkdownEditorEvent::Submitted>()) return;
    std::string text(core::trim(w.editor_text(w.vault_switcher.vault_path_input, cx.app())));
    if (text.empty()) return;
    w.vault_switcher.vault_switcher_open = false;
    switch_vault(w, fs::path(text), cx);
}

}  // namespace ombrix::app
