#pragma once

#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The file-explorer sidebar at its width.
ui::Div render_left_sidebar(const AppWindow& w, const ThemeRoles& roles);

}  // namespace ombrix::app
