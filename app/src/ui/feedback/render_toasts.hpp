#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The toast stack in the lower right corner, oldest on top.
ui::Div render_toasts(const AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
