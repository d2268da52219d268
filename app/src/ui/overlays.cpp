// The modal frame of dialogs and the readers of the overlay table besides
// rendering: Escape, click-away, focus and the owner of the keys.

#include "ui/overlays.hpp"

#include <algorithm>
#include <limits>

#include <fmt/core.h>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

// Builds an empty card of fixed size and leaves the placement to the defaults, so it sits centred
// on the backdrop.
ui::AnyElement render_modal_frame(const Overlay& overlay, AppWindow&, const ThemeRoles& roles,
                                  ui::Context<AppWindow>& cx) {
    return render_modal_backdrop(overlay, roles, cx,
                                 ui::div()
                                     .id(fmt::format("{}-card", overlay.id))
                                     .w(ui::px(560))
                                     .h(ui::px(360))
                                     .bg(roles.surface)
                                     .border_1()
                                     .border_color(roles.border)
                                     .rounded(ui::px(12))
                                     .shadow_lg());
}

ui::AnyElement render_modal_backdrop(const Overlay& overlay, const ThemeRoles& roles,
                                     ui::Context<AppWindow>& cx, ui::Div card,
                                     ModalPlacement placement, float top_offset) {
    // The alpha lands in the lowest byte and the colour bytes stay zero: 128 becomes 0x00000080, a
    // half-transparent black.
    ui::Rgba backdrop = overlay.black_backdrop_alpha
                            ? ui::rgba(static_cast<uint32_t>(*overlay.black_backdrop_alpha))
                            : roles.backdrop;
    // The listener runs long after this call returns, so it captures a copy of the function
    // pointer and not a reference to `overlay`.
    auto close = overlay.close;
    ui::Div frame = ui::div()
                        .id(fmt::format("{}-backdrop", overlay.id))
                        .absolute()
                        .inset_0()
                        .flex()
                        .justify_center()
                        .bg(backdrop);
    // The frame is a flex row, so the items_* calls set the vertical position, while
    // justify_center above handles the horizontal one.
    if (placement == ModalPlacement::Top) {
        frame.items_start().pt(ui::px(top_offset));
    } else {
        frame.items_center();
    }
    return ui::AnyElement(
        std::move(frame)
            .on_scroll_wheel([](const ui::ScrollWheelEvent&, ui::Window&, ui::App& app) {
                // Keeps the wheel from scrolling the regions behind the dialog.
                app.stop_propagation();
            })
            .on_mouse_down(ui::MouseButton::Left,
                           cx.listener([close](AppWindow& self, const ui::MouseDownEvent&,
                                               ui::Window&, ui::Context<AppWindow>& wcx) {
                               close(self, wcx);
                               wcx.notify();
                           }))
            .child(std::move(card).on_mouse_down(
                ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&, ui::App& app) {
                    // The card is a child of the backdrop, so without this a press inside it would
                    // bubble up and close the dialog.
                    app.stop_propagation();
                })));
}

// Two passes: the first finds the lowest priority among the open entries, the second closes each
// open entry that has it. With priorities 10, 20 and 10 open, both 10s close and the 20 waits for
// the next Escape.
std::optional<AfterEscape> close_for_escape(AppWindow& w, ui::Context<AppWindow>& cx) {
    int lowest = std::numeric_limits<int>::max();
    for (const auto& o : overlay_table()) {
        if (o.escape_priority && *o.escape_priority < lowest && o.is_open(w, cx.app()))
            lowest = *o.escape_priority;
    }
    // The maximum int means nothing was found, so a real priority must be smaller.
    if (lowest == std::numeric_limits<int>::max()) return std::nullopt;
    AfterEscape after = AfterEscape::KeepFocus;
    for (const auto& o : overlay_table()) {
        // An empty priority never equals `lowest`. Openness is asked again because an earlier
        // close in this loop may have changed it.
        if (o.escape_priority != lowest || !o.is_open(w, cx.app())) continue;
        o.close(w, cx);
        // One entry wanting Refocus decides for the whole group; a later KeepFocus does not undo
        // it.
        if (o.after_escape == AfterEscape::Refocus) after = AfterEscape::Refocus;
    }
    return after;
}

// Unlike Escape, this ignores priorities and closes all flagged entries in a single pass.
bool close_on_click_away(AppWindow& w, ui::Context<AppWindow>& cx) {
    bool closed = false;
    for (const auto& o : overlay_table()) {
        if (!o.closes_on_click_away || !o.is_open(w, cx.app())) continue;
        o.close(w, cx);
        closed = true;
    }
    return closed;
}

// Only adds to `flags`: inputs go in by table order, claims by rank.
void collect_overlay_focus(const AppWindow& w, const ui::App& app, FocusFlags& flags) {
    std::vector<const Overlay*> claiming;
    for (const auto& o : overlay_table()) {
        if (!o.is_open(w, app)) continue;
        if (o.input) flags.overlay_inputs.push_back(*o.input);
        if (o.keys == OverlayKeys::Owns) flags.overlay_owns_keys = true;
        if (o.focus_claim != FocusClaim::None && o.claimed_slot) claiming.push_back(&o);
    }
    // The stable sort keeps table order among equal ranks, so the lower entry claims first.
    std::stable_sort(claiming.begin(), claiming.end(), [](const Overlay* a, const Overlay* b) {
        return a->focus_rank < b->focus_rank;
    });
    for (const Overlay* o : claiming) flags.claims.push_back({o->focus_claim, *o->claimed_slot});
}

// Walks the table backwards, so the first match is the topmost; open entries that share the keys
// are passed over. The pointer refers to the static table and stays valid after the return.
const Overlay* key_owner(const AppWindow& w, const ui::App& app) {
    auto table = overlay_table();
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->keys == OverlayKeys::Owns && it->is_open(w, app)) return &*it;
    }
    return nullptr;
}

}  // namespace ombrix::app
