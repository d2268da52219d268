#include "ui/marketplace/marketplace_ops.hpp"

#include "ui/app_window.hpp"

namespace ombrix::app {

void handle_marketplace_query_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                          ui::Context<AppWindow>& cx) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        w.marketplace.marketplace_query = changed->text;
        cx.notify();
    }
}

Overlay marketplace_overlay() {
    return Overlay{
        .id = "marketplace-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.marketplace.marketplace_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.marketplace.marketplace_open = false; },
        .render = &render_modal_frame,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::MarketplaceQueryInput,
        .focus_rank = 1,
        .input = FocusSlot::MarketplaceQueryInput,
        .escape_priority = 25,
    };
}

}  // namespace ombrix::app
