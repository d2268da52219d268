/*
 * Builds the card of a modal dialog, its title and header row, and small text chips. The header is
 * put together from the inside out: the title first, then an optional subtitle below it, an
 * optional element beside it, and finally the controls at the right end. Everything comes from the
 * options and the theme, and the caller adds the dialog's content to the returned elements.
 */
#include "ui/widgets/modal_card.hpp"

#include <utility>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/elements.hpp"

namespace ombrix::app::widgets {

ui::Div modal_card(const ModalCardOptions& o, const ThemeRoles& r) {
    ui::Div card = ui::div()
                       .id(o.id)
                       .w(ui::px(o.width))
                       .p(ui::px(o.padding))
                       .rounded(ui::px(o.radius))
                       .bg(r.surface)
                       .border_1()
                       .border_color(o.border)
                       .flex_col()
                       .gap(ui::px(o.gap))
                       .on_scroll_wheel([](const ui::ScrollWheelEvent&, ui::Window&, ui::App& app) {
                           app.stop_propagation();
                       });
    // The limit is set only when given; otherwise the card has a width but no height bound of its
    // own.
    if (o.max_height) card.max_h(ui::px(*o.max_height));
    switch (o.shadow) {
        case CardShadow::None:
            break;
        case CardShadow::Large:
            card.shadow_lg();
            break;
        case CardShadow::ExtraLarge:
            card.shadow_xl();
            break;
    }
    return card;
}

ui::Div modal_title(std::string text, ui::Rgba color) {
    return ui::div()
        .text_size(ui::px(14))
        .font_weight(uint16_t{700})
        .text_color(color)
        .child(ui::text(std::move(text)));
}

ui::Div text_chip(std::string text, ui::Rgba color, const ThemeRoles& r) {
    return ui::div()
        .py(ui::px(2))
        .px(ui::px(8))
        .rounded(ui::px(4))
        .bg(r.border)
        .text_size(ui::px(12))
        .text_color(color)
        .child(ui::text(std::move(text)));
}

namespace {

// Takes the close options apart by moving the id, label and handler into the button; the look and
// hover colour are still read afterwards, since they aren't moved.
ui::Div close_button(ModalClose close, const ThemeRoles& r) {
    ui::Div button = ui::div()
                         .id(std::move(close.id))
                         .py(ui::px(2))
                         .px(ui::px(8))
                         .rounded(ui::px(4))
                         .cursor_pointer()
                         .text_size(ui::px(12))
                         .child(ui::text(std::move(close.label)))
                         .on_click(std::move(close.on_click));
    switch (close.look) {
        case CloseLook::Chip:
            button.bg(r.border).text_color(r.text);
            break;
        case CloseLook::Plain:
            button.text_color(r.danger);
            break;
    }
    if (close.hover_background) {
        // The colour is copied out of the optional because the closure outlives the options.
        button.hover([bg = *close.hover_background](ui::StyleBuilder& s) { s.bg(bg); });
    }
    return button;
}

}  // namespace

// Wraps the title step by step, each time moving the element built so far into a new box that
// takes its place.
ui::Div modal_header(ModalHeaderOptions o, const ThemeRoles& r) {
    ui::Div title = modal_title(std::move(o.title), o.title_color);
    // The id is set before any wrapping, so it names the title text itself and not the box that
    // holds the subtitle or chip.
    if (!o.title_id.empty()) title.id(std::move(o.title_id));
    if (!o.subtitle.empty()) {
        title = ui::div()
                    .flex_col()
                    .gap(ui::px(2))
                    .child(std::move(title))
                    .child(ui::div()
                               .text_size(ui::px(12))
                               .text_color(r.text_faint)
                               .child(ui::text(std::move(o.subtitle))));
    }
    // Comes after the subtitle step, so the chip is centred against title and subtitle together.
    if (o.beside_title) {
        title = ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::px(8))
                    .child(std::move(title))
                    .child(std::move(*o.beside_title));
    }
    // With nothing for the right end the title is returned without the spreading row around it.
    if (!o.close && !o.tools && o.hint.empty()) return title;
    ui::Div header = ui::div().flex_row().items_center().justify_between().child(std::move(title));
    // Tools come first, followed by the close button if there is one; a close button alone is
    // next. The hint is drawn only when neither is given.
    if (o.tools) {
        ui::Div right =
            ui::div().flex_row().items_center().gap(ui::px(8)).child(std::move(*o.tools));
        if (o.close) right.child(close_button(std::move(*o.close), r));
        header.child(std::move(right));
    } else if (o.close) {
        header.child(close_button(std::move(*o.close), r));
    } else {
        header.child(ui::div()
                         .text_size(ui::px(12))
                         .text_color(r.text_faint)
                         .child(ui::text(std::move(o.hint))));
    }
    return header;
}

}  // namespace ombrix::app::widgets
