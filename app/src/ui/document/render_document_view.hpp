#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The active pane's body: the open document in the view of its kind. The
// source editor for a note being edited; boards show their file's name on
// an empty board area until their views arrive; the preview and the other
// viewers are drawn by their own features.
ui::Div render_editor_view(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
