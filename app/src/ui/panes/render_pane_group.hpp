#pragma once

// The split tree of the editor area: splits as rows or columns with a
// draggable 5 px divider, the active pane with the live document, every
// other pane with a read-only placeholder from its snapshot, and a 28 px
// header per pane when there is more than one.

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "ombrix/workspace/pane.hpp"
#include "theme/theme_roles.hpp"
#include "ui/panes/panes_state.hpp"

namespace ombrix::app {

class AppWindow;

// The node's share of the editor area's width and height, and the area's
// width in px (0 when unknown: pane headers then show every button).
struct PaneBoxShare {
    float width = 1;
    float height = 1;
    float area_width = 0;
};

ui::Div render_pane_group(AppWindow& w, const workspace::PaneGroup& node, PaneBoxShare share,
                          const ThemeRoles& roles, ui::Context<AppWindow>& cx);

// The pane's header, fitted to `pane_width` px (0: unknown): buttons give
// way one by one and the title is cut with an ellipsis (pane_header_fit.hpp).
ui::Div render_pane_mini_header(AppWindow& w, const workspace::Pane& pane, bool active,
                                float pane_width, const ThemeRoles& roles,
                                ui::Context<AppWindow>& cx);

ui::Div render_inactive_pane_body(const AppWindow& w, const PaneSnapshot* snapshot,
                                  const workspace::Uuid& pane_id, const ThemeRoles& roles);

}  // namespace ombrix::app
