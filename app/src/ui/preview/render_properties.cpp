// The properties panel at the top of the preview: the note's title, tags,
// aliases and further properties, with buttons to step the status, add an
// alias or any property, and "×" to remove one. Every change saves at once.

#include <fmt/core.h>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/preview/properties_ops.hpp"
#include "ui/preview/render_preview.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Shared by every row of the panel through label_cell, so the values start at the same x whatever
// the length of their labels.
constexpr float kLabelWidth = 80;

// Builds one small button of the panel's header without a click handler; the caller chains
// on_click to the returned Div. The hover lambda copies the colour out of the theme, so it does
// not refer to `r` after the build. The id must differ between buttons shown together.
ui::Div header_button(std::string id, std::string label, ui::Rgba bg, ui::Rgba color,
                      const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .py(ui::px(2))
        .px(ui::px(8))
        .rounded(ui::px(4))
        .bg(bg)
        .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
        .cursor_pointer()
        .text_size(ui::px(12))
        .text_color(color)
        .child(ui::text(std::move(label)));
}

// Left cell of a property row. The fixed width together with flex_shrink_0 keeps a long value from
// squeezing the label, which would break the alignment of the rows below one another.
ui::Div label_cell(std::string label, const ThemeRoles& r) {
    return ui::div()
        .w(ui::px(kLabelWidth))
        .flex_shrink_0()
        .text_color(r.text_faint)
        .child(ui::text(std::move(label)));
}

// Only the look of the "×": the element does nothing until the caller chains on_click to it. It
// has an id of its own, so each mark in the panel needs a different one.
ui::Div remove_mark(std::string id, const ThemeRoles& r) {
    return ui::div().id(std::move(id)).cursor_pointer().text_color(r.danger).child(ui::text("×"));
}

// A tag or alias chip; `on_remove` edits the front matter.
template <typename Remove>
ui::AnyElement chip(ui::Div label, std::string remove_id, Remove on_remove, const ThemeRoles& r,
                    Cx& cx) {
    // The handler keeps its own copy of `on_remove`, since it runs long after this call has
    // returned. The callable must therefore own what it needs: the callers below capture the tag
    // or alias by value. Only the "×" gets the removal handler, so a click handler already on
    // `label` stays separate from it.
    return ui::div()
        .flex_row()
        .items_center()
        .gap(ui::px(4))
        .py(ui::px(2))
        .px(ui::px(6))
        .rounded(ui::px(4))
        .bg(r.border)
        .child(std::move(label))
        .child(
            remove_mark(std::move(remove_id), r)
                .on_click(cx.listener([on_remove](AppWindow& w, const ui::ClickEvent&, ui::Window&,
                                                  Cx& c) { edit_frontmatter(w, on_remove, c); })));
}

}  // namespace

// Builds the panel from the front matter as it is now: the header with its three buttons, the
// input row while it is open, then title, tags, aliases and the remaining pairs, in that order.
// Nothing is changed while building; the handlers do that later through the functions of the
// properties and preview operations, each getting the window as an argument instead of keeping `w`
// or `fm`.
ui::AnyElement render_properties_panel(AppWindow& w, const ThemeRoles& r, bool zh, Cx& cx) {
    const vault::Frontmatter& fm = w.doc->frontmatter;
    const bool input_open = w.preview->show_property_input;
    // Empty when the note has no status to show, which selects the "+ Status" wording below. The
    // value is a view, so it is used only during the build: fmt::format makes a string of its own
    // for the button.
    std::optional<std::string_view> status = fm.status_value();

    // One button in two looks, with the same id in both, so it stays the same element when a
    // status appears or goes away. With a status "draft" it reads "📌 draft" in the success colour.
    // Either look gets the same handler, chained after the choice.
    ui::Div status_btn =
        (status ? header_button("fm-quick-status-btn", fmt::format("📌 {}", *status), r.border,
                                r.success, r)
                : header_button("fm-quick-status-btn", zh ? "+ 状态" : "+ Status", r.border,
                                r.text_muted, r))
            .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window&, Cx& c) {
                cycle_frontmatter_status(win, c);
            }));
    // An alias has no field of its own: the button opens the shared property input with the text
    // "aliases: ", which is the `key: value` form that the hint beside the input describes.
    ui::Div alias_btn =
        header_button("fm-quick-alias-btn", zh ? "+ 别名" : "+ Alias", r.border, r.accent_alt, r)
            .on_click(
                cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window& window, Cx& c) {
                    open_property_input(win, "aliases: ", &window, c);
                }));
    // The look follows `show_property_input` as read at the top of this build, while the handler
    // only asks for a toggle. The label and the input row below test the same `input_open`, so
    // within one build they cannot disagree.
    ui::Div toggle_btn =
        (input_open
             ? header_button("fm-add-prop-toggle", zh ? "✕ 取消" : "✕ Cancel", r.accent, r.panel, r)
             : header_button("fm-add-prop-toggle", zh ? "+ 添加标签/属性" : "+ Add Tag / Property",
                             r.border, r.accent, r))
            .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window& window,
                                     Cx& c) { toggle_property_input(win, &window, c); }));

    // The buttons are moved into the header here and must not be used afterwards. The rows that
    // follow are added to `panel` in place, so the order of the statements below is the order on
    // screen.
    ui::Div panel =
        ui::div()
            .id("preview-properties")
            .flex_col()
            .gap(ui::px(6))
            .p(ui::px(12))
            .rounded(ui::px(6))
            .border_1()
            .border_color(r.border)
            .bg(r.chrome)
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .text_size(ui::px(12))
                                  .font_weight(700)
                                  .text_color(r.text_muted)
                                  .child(ui::text(zh ? "📋 笔记属性 (Properties)" : "📋 Properties")))
                       .child(ui::div()
                                  .flex_row()
                                  .items_center()
                                  .gap(ui::px(6))
                                  .child(std::move(status_btn))
                                  .child(std::move(alias_btn))
                                  .child(std::move(toggle_btn))));

    // The row exists only while the input is open, but the input itself is an entity held in the
    // preview state. Rebuilding the panel therefore puts the same input back instead of making a
    // new one.
    if (input_open) {
        panel.child(
            ui::div()
                .flex_row()
                .items_center()
                .gap(ui::px(8))
                .py(ui::px(4))
                .child(ui::div()
                           .id("fm-prop-input-box")
                           .flex_1()
                           .h(ui::px(28))
                           .rounded(ui::px(4))
                           .border_1()
                           .border_color(r.accent)
                           .bg(r.panel)
                           // The input's line in the middle, its padding cut
                           // evenly.
                           .flex_col()
                           .justify_center()
                           .overflow_hidden()
                           .child(w.preview->property_input.entity))
                .child(
                    ui::div()
                        .id("fm-submit-prop-btn")
                        .py(ui::px(4))
                        .px(ui::px(10))
                        .rounded(ui::px(4))
                        .bg(r.success)
                        .text_size(ui::px(12))
                        .text_color(r.panel)
                        .font_weight(700)
                        .cursor_pointer()
                        .child(ui::text(zh ? "✓ 添加" : "✓ Add"))
                        .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window&,
                                                 Cx& c) { submit_frontmatter_property(win, c); })))
                .child(ui::div()
                           .text_size(ui::px(12))
                           .text_color(r.text_faint)
                           .child(ui::text(zh ? "输入 标签名 或 key: value 后回车"
                                              : "Enter tag name or key: value and press Enter"))));
    }

    // Makes a fresh row on each call, so the kinds of rows below share their gap and text size and
    // differ only in id and content.
    auto row = [&]() { return ui::div().flex_row().gap(ui::px(8)).text_size(ui::px(12)); };
    // Tests whether a title is present, not whether it has text. The title is the one row without
    // a "×", so it cannot be removed from this panel.
    if (fm.title) {
        panel.child(row()
                        .id("fm-title-row")
                        .child(label_cell("title", r))
                        .child(ui::div().text_color(r.text_strong).child(ui::text(*fm.title))));
    }
    if (!fm.tags.empty()) {
        ui::Div chips = ui::div().flex_row().flex_wrap().gap(ui::px(4));
        // The position is part of both ids, so two equal tags still get different elements: "work"
        // at 0 and 2 gives "fm-tag-0-work" and "fm-tag-2-work". Removal goes by the tag's text
        // instead, so it does not depend on positions that may have shifted since the chip was
        // drawn.
        for (size_t k = 0; k < fm.tags.size(); ++k) {
            // A reference into the front matter, good for this build only. The `[tag]` captures
            // below copy the string, which they need because removing a tag changes the list it
            // came from.
            const std::string& tag = fm.tags[k];
            ui::Div label = ui::div()
                                .id(fmt::format("fm-tag-{}-{}", k, tag))
                                .cursor_pointer()
                                .text_color(r.accent)
                                .child(ui::text(fmt::format("#{}", tag)))
                                .on_click(cx.listener(
                                    [tag](AppWindow& win, const ui::ClickEvent&, ui::Window& window,
                                          Cx& c) { search_for_tag(win, tag, &window, c); }));
            // The label carries the search click and the chip adds the removal click to its "×",
            // so one chip offers two separate actions.
            chips.child(chip(
                std::move(label), fmt::format("fm-tag-del-{}-{}", k, tag),
                [tag](vault::Frontmatter& f) { f.remove_tag(tag); }, r, cx));
        }
        panel.child(row()
                        .id("fm-tags-row")
                        .items_center()
                        .child(label_cell("tags", r))
                        .child(std::move(chips)));
    }
    if (!fm.aliases.empty()) {
        ui::Div chips = ui::div().flex_row().flex_wrap().gap(ui::px(4));
        for (size_t k = 0; k < fm.aliases.size(); ++k) {
            const std::string& alias = fm.aliases[k];
            // Works like the tag chips, except that the label has no handler: pressing an alias
            // does nothing, only its "×" acts.
            chips.child(chip(
                ui::div().text_color(r.accent_alt).child(ui::text(alias)),
                fmt::format("fm-alias-del-{}-{}", k, alias),
                [alias](vault::Frontmatter& f) { f.remove_alias(alias); }, r, cx));
        }
        panel.child(row()
                        .id("fm-aliases-row")
                        .items_center()
                        .child(label_cell("aliases", r))
                        .child(std::move(chips)));
    }
    // Held in a local because the loop refers into it. The list ends with this function, so
    // whatever a handler needs from a pair has to be copied out of it.
    const auto pairs = fm.extra_display_pairs();
    for (size_t k = 0; k < pairs.size(); ++k) {
        const auto& [key, shown] = pairs[k];
        panel.child(
            row()
                .id(fmt::format("fm-extra-row-{}", k))
                .items_center()
                .child(label_cell(key, r))
                .child(ui::div().flex_1().text_color(r.text).child(ui::text(shown)))
                .child(remove_mark(fmt::format("fm-extra-del-{}", k), r)
                           .on_click(cx.listener(
                               [key](AppWindow& win, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                   // The inner lambda borrows `key` from the handler around it, so
                                   // it is valid only while that handler runs. To keep the edit
                                   // for later, it would have to capture the key by value.
                                   edit_frontmatter(
                                       win,
                                       [&](vault::Frontmatter& f) { f.remove_extra_prop(key); }, c);
                               }))));
    }
    return panel;
}

}  // namespace ombrix::app
