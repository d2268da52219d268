#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"
#include "ui/terminal/terminal_state.hpp"

namespace ombrix::app {

class AppWindow;

// The terminal view, filling the box its host gives it: the header (title,
// folder and branch chips, run state, quick commands, stop, maximise and
// close), the log (only the rows in view are built) and the prompt.
// `width_hint` is the host's width, used until the log has been laid out
// once.
ui::Div render_terminal_panel(AppWindow& w, TerminalHost host, float width_hint,
                              const ThemeRoles& roles, ui::Context<AppWindow>& cx);

// The drawer under the editor area: the terminal view with a resize handle
// on top; 540 px tall when maximised, else the window's drawer height.
ui::Div render_terminal_drawer(AppWindow& w, float width, const ThemeRoles& roles,
                               ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
