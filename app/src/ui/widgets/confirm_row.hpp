#pragma once

// The bottom row of a confirming dialog: a faint hint at the left ("Enter
// to confirm / Esc to cancel") and, at the right 8 px apart, the button
// that cancels and the one that confirms.

#include <string>

#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app::widgets {

struct ConfirmButton {
    // Element id ("rename-confirm-btn").
    std::string id;
    std::string label;
    // A confirming button's background, one of the theme's roles (success,
    // danger, warning); a cancelling one ignores it.
    ui::Rgba color;
    ui::ClickHandler on_click;
};

// Body text on the hairline colour.
ui::Div cancel_button(ConfirmButton button, const ThemeRoles& roles);
// Bold panel-coloured text on the button's colour.
ui::Div confirm_button(ConfirmButton button, const ThemeRoles& roles);

struct ConfirmRowOptions {
    // The faint text at the left; empty for none.
    std::string hint;
    ConfirmButton cancel;
    ConfirmButton confirm;
    // Space above the row in px, beyond the card's gap.
    float top_padding = 0;
};

ui::Div confirm_row(ConfirmRowOptions options, const ThemeRoles& roles);

}  // namespace ombrix::app::widgets
