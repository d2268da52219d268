#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The file-explorer sidebar at its width: header with its tool buttons, the
// filter bar, the bookmarks, the tree list and the footer. Obtains the
// rows once per frame, so the list and its handlers see one snapshot.
ui::Div render_left_sidebar(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
