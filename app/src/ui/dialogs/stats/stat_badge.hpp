#pragma once

// A small framed box: a muted caption over a bold value in the caller's
// colour. No state, no id, no handlers.

#include <string>
#include <string_view>

#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

// `value` is shown as given; `value_color` is used unchanged.
ui::Div render_stat_badge(const ThemeRoles& roles, std::string_view caption, std::string value,
                          ui::Rgba value_color);

}  // namespace ombrix::app
