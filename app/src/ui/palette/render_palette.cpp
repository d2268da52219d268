// The command palette's drawing and its overlay entry.

#include <fmt/format.h>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/kbd_shortcut.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_ops.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The card sits this far below the window's top edge.
constexpr float kPaletteTopOffset = 72;

ui::Div render_row(const CommandEntry& entry, bool highlighted, const ThemeRoles& r, Cx& cx) {
    std::string id(entry.id);
    ui::Div row = ui::div()
                      .id(fmt::format("cmd-item-{}", entry.id))
                      .py(ui::px(8))
                      .px(ui::px(12))
                      .rounded(ui::px(6))
                      .flex_row()
                      .items_center()
                      .justify_between()
                      .cursor_pointer()
                      .hover([hover = r.border](ui::StyleBuilder& s) { s.bg(hover); });
    if (highlighted) {
        row.bg(r.surface_hover).border_1().border_color(r.accent_alt);
    } else {
        row.bg(r.chrome);
    }
    row.child(ui::div()
                  .flex_col()
                  .gap(ui::px(2))
                  .child(ui::div()
                             .text_size(ui::px(12))
                             .font_weight(uint16_t{700})
                             .text_color(r.text)
                             .child(ui::text(entry.title)))
                  .child(ui::div()
                             .text_size(ui::px(12))
                             .text_color(r.text_faint)
                             .child(ui::text(entry.hint))));
    if (!entry.shortcut.empty()) row.child(render_kbd_shortcut(entry.shortcut, r));
    row.on_click(cx.listener([id](AppWindow& w, const ui::ClickEvent&, ui::Window& window, Cx& c) {
        execute_command(w, id, &window, c);
    }));
    return row;
}

ui::AnyElement render_palette(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance.i18n;
    const PaletteState& p = w.command_palette;
    const auto entries = palette_entries(w, cx.app());
    const auto highlighted = highlighted_row(p.palette_selected, entries.size());

    ui::Div list = ui::div()
                       .id("command-palette-scroll")
                       .max_h(ui::px(340))
                       .overflow_y_scroll()
                       .track_scroll(p.palette_scroll)
                       .flex_col()
                       .gap(ui::px(4));
    if (entries.empty()) {
        list.child(ui::div()
                       .py(ui::px(24))
                       .flex_row()
                       .justify_center()
                       .text_size(ui::px(12))
                       .text_color(r.text_faint)
                       .child(ui::text(std::string(t.t("modal.command.empty")))));
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        list.child(render_row(entries[i], highlighted == i, r, cx));
    }

    ui::Div card =
        ui::div()
            .id("command-palette-card")
            .w(ui::px(560))
            .max_h(ui::px(500))
            .rounded(ui::px(12))
            .bg(r.surface)
            .border_1()
            .border_color(r.accent_alt)
            .shadow_lg()
            .p(ui::px(16))
            .flex_col()
            .gap(ui::px(12))
            .on_scroll_wheel([](const ui::ScrollWheelEvent&, ui::Window&, ui::App& app) {
                app.stop_propagation();
            })
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .text_size(ui::px(14))
                                  .font_weight(uint16_t{700})
                                  .text_color(r.accent_alt)
                                  .child(ui::text(std::string(t.t("modal.command.title")))))
                       .child(ui::div()
                                  .text_size(ui::px(12))
                                  .text_color(r.text_faint)
                                  .child(ui::text(std::string(t.t("modal.command.hint"))))))
            .child(ui::div()
                       .id("command-palette-input-box")
                       .w_full()
                       .h(ui::px(40))
                       .rounded(ui::px(6))
                       .border_1()
                       .border_color(r.border_strong)
                       .bg(r.panel)
                       .overflow_hidden()
                       .child(p.palette_input.entity))
            .child(std::move(list));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top,
                                 kPaletteTopOffset);
}

}  // namespace

Overlay palette_overlay() {
    return Overlay{
        .id = "command-palette",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.command_palette.palette_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.command_palette.palette_open = false; },
        .render = &render_palette,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::PaletteInput,
        .focus_rank = 0,
        .input = FocusSlot::PaletteInput,
        .escape_priority = 15,
    };
}

}  // namespace ombrix::app
