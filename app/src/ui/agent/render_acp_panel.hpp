#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The agent chat panel, placed by the right sidebar as the body of its AI
// tab (it scrolls on its own).
ui::AnyElement render_acp_panel(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
