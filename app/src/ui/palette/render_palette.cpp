// The command palette's drawing and its overlay entry.

#include <fmt/format.h>

#include <algorithm>
#include <memory>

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

// A row's outer box: a 59 px row (two 12 px lines, 8 px padding and a 1 px
// border) and the 4 px gap below it. Every row has this height, so the list
// can build only the rows in view.
constexpr float kRowGap = 4;
constexpr float kRowPitch = 63;
constexpr float kListHeight = 340;

ui::AnyElement render_row(const CommandEntry& entry, bool highlighted, const ThemeRoles& r,
                          const ui::WeakEntity<AppWindow>& weak) {
    std::string id(entry.id);
    // Every row has a 1 px border, in the row's own colour unless it is the
    // highlighted one, so that all rows are as tall as the highlighted row.
    ui::Div row =
        ui::div()
            .id(fmt::format("cmd-item-{}", entry.id))
            .size_full()
            .px(ui::px(12))
            .rounded(ui::px(6))
            .border_1()
            .overflow_hidden()
            .flex_row()
            .items_center()
            .justify_between()
            .cursor_pointer()
            .hover([hover = r.border](ui::StyleBuilder& s) { s.bg(hover).border_color(hover); });
    if (highlighted) {
        row.bg(r.surface_hover).border_color(r.accent_alt);
    } else {
        row.bg(r.chrome).border_color(r.chrome);
    }
    row.child(ui::div()
                  .flex_col()
                  .gap(ui::px(2))
                  .min_w(ui::px(0))
                  .whitespace_nowrap()
                  .overflow_hidden()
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
    row.on_click([weak, id](const ui::ClickEvent&, ui::Window& window, ui::App& app) {
        weak.update(app, [&](AppWindow& w, Cx& c) { execute_command(w, id, &window, c); });
    });
    return ui::AnyElement(
        ui::div().w_full().h(ui::px(kRowPitch)).pb(ui::px(kRowGap)).child(std::move(row)));
}

ui::AnyElement render_palette(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance.i18n;
    const PaletteState& p = w.command_palette;
    auto entries = std::make_shared<const std::vector<CommandEntry>>(palette_entries(w, cx.app()));
    const auto highlighted = highlighted_row(p.palette_selected, entries->size());

    // Only the rows in view are built: a keystroke redraws a few rows, not
    // all 91.
    ui::AnyElement list = [&]() -> ui::AnyElement {
        if (entries->empty()) {
            return ui::AnyElement(
                ui::div()
                    .id("command-palette-scroll")
                    .flex_col()
                    .child(ui::div()
                               .py(ui::px(24))
                               .flex_row()
                               .justify_center()
                               .text_size(ui::px(12))
                               .text_color(r.text_faint)
                               .child(ui::text(std::string(t.t("modal.command.empty"))))));
        }
        return ui::AnyElement(
            ui::uniform_list("command-palette-scroll", entries->size(),
                             [entries, highlighted, roles = r, weak = cx.weak_entity()](
                                 size_t first, size_t last, ui::Window&, ui::App&) {
                                 std::vector<ui::AnyElement> out;
                                 out.reserve(last - first);
                                 for (size_t i = first; i < last && i < entries->size(); ++i) {
                                     out.push_back(
                                         render_row((*entries)[i], highlighted == i, roles, weak));
                                 }
                                 return out;
                             })
                .w_full()
                .h(ui::px(std::min(kListHeight, kRowPitch * static_cast<float>(entries->size()))))
                .track_scroll(p.palette_scroll));
    }();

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
