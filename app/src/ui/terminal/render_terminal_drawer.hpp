#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The terminal drawer with its resizer on top; 540 px tall when maximised.
ui::Div render_terminal_drawer(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
