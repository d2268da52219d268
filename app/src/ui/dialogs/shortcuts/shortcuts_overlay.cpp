// The shortcut sheet: every command with a key chord, by category and
// filter; a click runs the command.

#include <fmt/core.h>

#include "commands/command_filter.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/overlay_input.hpp"
#include "ui/widgets/key_chip.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/result_list.hpp"
#include "ui/widgets/search_field.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/window_parts.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The card sits this far below the window's top edge.
constexpr float kSheetTopOffset = 54;

// Draws one category chip. `index` is the chip's position in shortcut_categories(), and it is also
// the value stored on a click and compared to find the selected chip.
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
        // The hover colour is captured by value, because the callback can run after the `r`
        // reference has ended.
        chip.bg(r.panel).text_color(r.text_muted).hover([h = r.border](ui::StyleBuilder& s) {
            s.bg(h);
        });
    }
    // Only the category changes. The filter text stays, so the next drawing narrows the rows by
    // both together.
    chip.on_click(cx.listener([index](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
        w.shortcuts->shortcuts_category = index;
        c.notify();
    }));
    return chip;
}

// Builds one clickable row: title above hint on the left, the chord as key chips on the right.
ui::Div render_row(const CommandEntry& entry, const ThemeRoles& r, Cx& cx) {
    // The click comes after this drawing is over, when `entry` may be gone, so the handler keeps
    // its own copy of the id.
    std::string id(entry.id);
    return widgets::result_row(fmt::format("shortcut-row-{}", entry.id), false,
                               {.highlight_border = r.accent,
                                .rest_background = r.chrome,
                                .rest_border = r.border,
                                .hover_border = r.border_strong},
                               r)
        .py(ui::px(8))
        .px(ui::px(12))
        .rounded(ui::px(6))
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
            // The flag is cleared before the command runs. Cleared afterwards, it would undo a
            // command that opens this same sheet again.
            w.shortcuts->shortcuts_open = false;
            execute_command(w, id, &window, c);
        }));
}

// Rebuilds the whole sheet from the window's state at each drawing: the rows are filtered afresh,
// then header, search field, chips and list are stacked in the card. Nothing computed here is
// kept, so a handler only has to change the state and ask for a redraw.
ui::AnyElement render_sheet(const Overlay& overlay, AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    const ShortcutSheetState& s = *w.shortcuts;
    const bool zh = prefers_chinese_texts(w.appearance->locale);
    // Filters by the copied text in `shortcut_filter`, not by the editor's own content, so the
    // copy has to be up to date before a redraw.
    const auto rows = filter_shortcut_sheet(s.shortcut_filter, s.shortcuts_category,
                                            w.appearance->locale, active_pack_lookup(w));

    ui::Div chips =
        ui::div().flex_row().items_center().gap(ui::px(6)).p(ui::px(4)).rounded(ui::px(6));
    chips.bg(r.panel);
    const auto cats = shortcut_categories();
    // All categories get a chip, even those the filter text leaves without rows. Since the stored
    // choice is a bare position, reordering the categories changes what a remembered choice means.
    for (size_t i = 0; i < cats.size(); ++i)
        chips.child(render_chip(i, cats[i], i == s.shortcuts_category, zh, r, cx));

    ui::Div list = ui::div()
                       .id("shortcuts-list-scroll")
                       .flex_1()
                       .max_h(ui::px(400))
                       .overflow_y_scroll()
                       .flex_col()
                       .gap(ui::px(4));
    // With no match the list area holds a message instead, and the loop below adds nothing.
    if (rows.empty()) {
        list.child(
            widgets::empty_state(std::string(t.t("modal.shortcuts.empty")), r).py(ui::px(32)));
    }
    for (const auto& entry : rows) list.child(render_row(entry, r, cx));

    ui::Div card =
        widgets::modal_card({.id = "shortcuts-modal-card",
                             .width = 680,
                             .max_height = 600,
                             .padding = 20,
                             .radius = 16,
                             .border = r.accent,
                             .shadow = widgets::CardShadow::ExtraLarge},
                            r)
            .child(widgets::modal_header(
                {.title = std::string(t.t("modal.shortcuts.title")),
                 .title_color = r.accent,
                 .subtitle = std::string(t.t("modal.shortcuts.click_hint")),
                 .close = widgets::ModalClose{.id = "shortcuts-modal-close-btn",
                                              .label = "Esc",
                                              .on_click = cx.listener([](AppWindow& self,
                                                                         const ui::ClickEvent&,
                                                                         ui::Window&, Cx& c) {
                                                  // Does the same as the overlay's own close callback,
                                                  // then asks for a redraw. The filter text is left as
                                                  // it is; open_shortcuts_modal clears it next time.
                                                  self.shortcuts->shortcuts_open = false;
                                                  c.notify();
                                              }),
                                              .hover_background = r.border_strong}},
                r))
            .child(widgets::search_field({.id = "shortcuts-filter-box", .height = 36},
                                         s.shortcut_filter_input, r))
            .child(std::move(chips))
            .child(std::move(list));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top,
                                 kSheetTopOffset);
}

}  // namespace

// The open state lives solely in `shortcuts_open`: is_open reads it and close clears it.
// with_input ties the entry to the filter field's focus slot.
Overlay shortcuts_overlay() {
    return with_input(
        Overlay{
            .id = "shortcuts-modal",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.shortcuts->shortcuts_open; },
            .close = [](AppWindow& w, Overlay::Cx&) { w.shortcuts->shortcuts_open = false; },
            .render = &render_sheet,
            .escape_priority = 27,
            .black_backdrop_alpha = 0xaa,
        },
        FocusSlot::ShortcutFilterInput, 2);
}

void open_shortcuts_modal(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    // Has to come before the flag is set, since closing all dialogs afterwards could close this
    // one too.
    close_all_modals(w, cx);
    w.shortcuts->shortcuts_open = true;
    // The filter exists twice, as this string and as the editor's content, and both are reset.
    // Clearing the string directly means the first drawing lists unfiltered rows without waiting
    // for a change event from the editor.
    w.shortcuts->shortcut_filter.clear();
    w.update_editor(w.shortcuts->shortcut_filter_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    if (window) w.shortcuts->shortcut_filter_input.focus.focus(*window);
    cx.notify();
}

// Carries typed text from the editor to the string that render_sheet filters by. Events other than
// Changed are ignored.
void handle_shortcut_filter_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                        ui::Context<AppWindow>& cx) {
    if (auto* changed = e.get<MarkdownEditorEvent::Changed>()) {
        // Must be stored before the redraw below, or the list would be filtered by the previous
        // text.
        w.shortcuts->shortcut_filter = changed->text;
        // Only the dialog shows the text: it is drawn again alone.
        redraw_overlay_input(w, w.shortcuts->shortcut_filter_input, cx.app());
    }
}

}  // namespace ombrix::app
