#pragma once

#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The right sidebar at its width.
ui::Div render_right_sidebar(const AppWindow& w, const ThemeRoles& roles);

}  // namespace ombrix::app
