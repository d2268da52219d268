#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// Where the panel is drawn; both places may show it in the same frame.
enum class AgentPanelHost : unsigned char { Sidebar, Pane };

// The agent chat panel, placed by the right sidebar as the body of its AI
// tab and by a pane showing the agent chat (it scrolls on its own). It is
// built during layout, and drawn again when the window or the panel's
// redraw entity notified (the event pump notifies only the latter).
ui::AnyElement render_acp_panel(AppWindow& w, AgentPanelHost host, const ThemeRoles& roles,
                                ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
