// The command palette's drawing and its overlay entry.

#include <fmt/core.h>

#include <algorithm>
#include <memory>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/overlay_input.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/widgets/key_chip.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/result_list.hpp"
#include "ui/widgets/search_field.hpp"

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
    ui::Div row = widgets::result_row(fmt::format("cmd-item-{}", entry.id), highlighted,
                                      {.highlight_border = r.accent_alt,
                                       .rest_background = r.chrome,
                                       .rest_border = r.chrome},
                                      r)
                      .size_full()
                      .px(ui::px(12))
                      .rounded(ui::px(6))
                      .overflow_hidden()
                      .flex_row()
                      .items_center()
                      .justify_between();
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
    if (!entry.shortcut.empty()) row.child(widgets::key_chips(entry.shortcut, r));
    row.on_click([weak, id](const ui::ClickEvent&, ui::Window& window, ui::App& app) {
        weak.update(app, [&](AppWindow& w, Cx& c) { execute_command(w, id, &window, c); });
    });
    return ui::AnyElement(std::move(row));
}

ui::AnyElement render_palette(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    const PaletteState& p = *w.command_palette;
    auto entries = std::make_shared<const std::vector<CommandEntry>>(palette_entries(w, cx.app()));
    const auto highlighted = highlighted_row(p.palette_selected, entries->size());

    // Only the rows in view are built: a keystroke redraws a few rows, not
    // all 91.
    ui::AnyElement list = widgets::result_list(
        {
            .id = "command-palette-scroll",
            .count = entries->size(),
            .row_pitch = kRowPitch,
            .row_gap = kRowGap,
            .max_height = kListHeight,
            .scroll = p.palette_scroll,
            .empty_text = std::string(t.t("modal.command.empty")),
        },
        r, [entries, highlighted, roles = r, weak = cx.weak_entity()](size_t i) {
            return render_row((*entries)[i], highlighted == i, roles, weak);
        });

    ui::Div card =
        widgets::modal_card(
            {.id = "command-palette-card", .width = 560, .max_height = 500, .border = r.accent_alt},
            r)
            .child(widgets::modal_header({.title = std::string(t.t("modal.command.title")),
                                          .title_color = r.accent_alt,
                                          .hint = std::string(t.t("modal.command.hint"))},
                                         r))
            .child(widgets::search_field({.id = "command-palette-input-box"}, p.palette_input, r))
            .child(std::move(list));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top,
                                 kPaletteTopOffset);
}

}  // namespace

Overlay palette_overlay() {
    return with_input(
        Overlay{
            .id = "command-palette",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.command_palette->palette_open; },
            .close = [](AppWindow& w, Overlay::Cx&) { w.command_palette->palette_open = false; },
            .render = &render_palette,
            .escape_priority = 15,
        },
        FocusSlot::PaletteInput, 0);
}

}  // namespace ombrix::app
