/*
 * Builds a bordered column of two text lines. `caption` is only a view and is copied into a string
 * for its element, while `value` is owned by the call and moved into its own.
 */
#include "ui/dialogs/stats/stat_badge.hpp"

#include "ombrix/ui/elements.hpp"

namespace ombrix::app {

ui::Div render_stat_badge(const ThemeRoles& roles, std::string_view caption, std::string value,
                          ui::Rgba value_color) {
    // The value line is at least 18 px high, even when `value` is empty.
    return ui::div()
        .flex_col()
        .gap(ui::px(2))
        .px(ui::px(12))
        .py(ui::px(8))
        .rounded(ui::px(8))
        .bg(roles.chrome)
        .border_1()
        .border_color(roles.border)
        .child(ui::div()
                   .text_size(ui::px(12))
                   .text_color(roles.text_muted)
                   .child(ui::text(std::string(caption))))
        .child(ui::div()
                   .text_size(ui::px(14))
                   .font_weight(uint16_t{700})
                   .text_color(value_color)
                   .min_h(ui::px(18))
                   .child(ui::text(std::move(value))));
}

}  // namespace ombrix::app
