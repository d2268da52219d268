// The shortcut sheet: every command with a key chord, by category and
// filter; a click runs the command.

#include <fmt/format.h>

#include "commands/command_filter.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/overlay_input.hpp"
#include "ui/widgets/key_chip.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_ops.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The card sits this far below the window's top edge.
constexpr float kSheetTopOffset = 54;

ui::Div render_chip(size_t index, const ShortcutCategory& cat, bool selected, bool zh,
                    const ThemeRoles& r, Cx& cx) {
    ui::Div chip = ui::div()
                       .id(fmt::format("shortcuts-cat-{}", index))
                       .py(ui::px(4))
                       .px(ui::px(10))
                       .rounded(ui::px(4))
                       .cursor_pointer()
                       .text_size(ui::px(12))
                       .child(ui::text(std::string(zh ? cat.zh_label : cat.en_label)));
    if (selected) {
        chip.bg(r.accent).text_color(r.panel).font_weight(uint16_t{700});
    } else {
        chip.bg(r.panel).text_color(r.text_muted).hover([h = r.border](ui::StyleBuilder& s) {
            s.bg(h);
        });
    }
    chip.on_click(cx.listener([index](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
        w.shortcuts.shortcuts_category = index;
        c.notify();
    }));
    return chip;
}

ui::Div render_row(const CommandEntry& entry, const ThemeRoles& r, Cx& cx) {
    std::string id(entry.id);
    return ui::div()
        .id(fmt::format("shortcut-row-{}", entry.id))
        .py(ui::px(8))
        .px(ui::px(12))
        .rounded(ui::px(6))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border)
        .hover([h = r.border, b = r.border_strong](ui::StyleBuilder& s) {
            s.bg(h);
            s.border_color(b);
        })
        .cursor_pointer()
        .flex_row()
        .items_center()
        .justify_between()
        .child(ui::div()
                   .flex_1()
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
                              .child(ui::text(entry.hint))))
        .child(widgets::key_chips(entry.shortcut, r))
        .on_click(cx.listener([id](AppWindow& w, const ui::ClickEvent&, ui::Window& window, Cx& c) {
            w.shortcuts.shortcuts_open = false;
            execute_command(w, id, &window, c);
        }));
}

ui::AnyElement render_sheet(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance.i18n;
    const ShortcutSheetState& s = w.shortcuts;
    const bool zh = prefers_chinese_texts(w.appearance.locale);
    const auto rows = filter_shortcut_sheet(s.shortcut_filter, s.shortcuts_category,
                                            w.appearance.locale, active_pack_lookup(w));

    ui::Div chips =
        ui::div().flex_row().items_center().gap(ui::px(6)).p(ui::px(4)).rounded(ui::px(6));
    chips.bg(r.panel);
    const auto cats = shortcut_categories();
    for (size_t i = 0; i < cats.size(); ++i)
        chips.child(render_chip(i, cats[i], i == s.shortcuts_category, zh, r, cx));

    ui::Div list = ui::div()
                       .id("shortcuts-list-scroll")
                       .flex_1()
                       .max_h(ui::px(400))
                       .overflow_y_scroll()
                       .flex_col()
                       .gap(ui::px(4));
    if (rows.empty()) {
        list.child(ui::div()
                       .py(ui::px(32))
                       .flex_row()
                       .justify_center()
                       .text_size(ui::px(12))
                       .text_color(r.text_faint)
                       .child(ui::text(std::string(t.t("modal.shortcuts.empty")))));
    }
    for (const auto& entry : rows) list.child(render_row(entry, r, cx));

    ui::Div card =
        ui::div()
            .id("shortcuts-modal-card")
            .w(ui::px(680))
            .max_h(ui::px(600))
            .p(ui::px(20))
            .rounded(ui::px(16))
            .bg(r.surface)
            .border_1()
            .border_color(r.accent)
            .shadow_xl()
            .flex_col()
            .gap(ui::px(12))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .flex_col()
                                  .gap(ui::px(2))
                                  .child(ui::div()
                                             .text_size(ui::px(14))
                                             .font_weight(uint16_t{700})
                                             .text_color(r.accent)
                                             .child(ui::text(
                                                 std::string(t.t("modal.shortcuts.title")))))
                                  .child(ui::div()
                                             .text_size(ui::px(12))
                                             .text_color(r.text_faint)
                                             .child(ui::text(
                                                 std::string(t.t("modal.shortcuts.click_hint"))))))
                       .child(ui::div()
                                  .id("shortcuts-modal-close-btn")
                                  .py(ui::px(2))
                                  .px(ui::px(8))
                                  .rounded(ui::px(4))
                                  .bg(r.border)
                                  .hover([h = r.border_strong](ui::StyleBuilder& st) { st.bg(h); })
                                  .cursor_pointer()
                                  .text_size(ui::px(12))
                                  .text_color(r.text)
                                  .child(ui::text("Esc"))
                                  .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                           ui::Window&, Cx& c) {
                                      self.shortcuts.shortcuts_open = false;
                                      c.notify();
                                  }))))
            .child(ui::div()
                       .id("shortcuts-filter-box")
                       .w_full()
                       .h(ui::px(36))
                       .rounded(ui::px(6))
                       .border_1()
                       .border_color(r.border_strong)
                       .bg(r.panel)
                       .overflow_hidden()
                       .child(s.shortcut_filter_input.entity))
            .child(std::move(chips))
            .child(std::move(list));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top,
                                 kSheetTopOffset);
}

}  // namespace

Overlay shortcuts_overlay() {
    return with_input(
        Overlay{
            .id = "shortcuts-modal",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.shortcuts.shortcuts_open; },
            .close = [](AppWindow& w, Overlay::Cx&) { w.shortcuts.shortcuts_open = false; },
            .render = &render_sheet,
            .escape_priority = 27,
            .black_backdrop_alpha = 0xaa,
        },
        FocusSlot::ShortcutFilterInput, 2);
}

void open_shortcuts_modal(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    close_all_modals(w, cx);
    w.shortcuts.shortcuts_open = true;
    w.shortcuts.shortcut_filter.clear();
    w.update_editor(w.shortcuts.shortcut_filter_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    if (window) w.shortcuts.shortcut_filter_input.focus.focus(*window);
    cx.notify();
}

void handle_shortcut_filter_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                        ui::Context<AppWindow>& cx) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        w.shortcuts.shortcut_filter = changed->text;
        cx.notify();
    }
}

}  // namespace ombrix::app
