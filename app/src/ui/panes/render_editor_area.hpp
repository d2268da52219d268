#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The editor area, `width` px wide: the graph board or the pane group, with
// the hover card over its lower right corner.
ui::Div render_editor_area(AppWindow& w, float width, const ThemeRoles& roles,
                           ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
