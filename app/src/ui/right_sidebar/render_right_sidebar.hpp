#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The right sidebar at its width: the tab strip with the collapse button,
// then the selected tab's body (a scroll container, or the agent panel).
ui::Div render_right_sidebar(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
