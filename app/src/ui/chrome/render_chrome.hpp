#pragma once

// The window's frame pieces: global header, tab strip, document toolbar,
// status bar and the resizers between regions.

#include <string>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// Each band is built anew every frame from the window's state; its
// handlers call window operations (chrome/<band>/).
ui::Div render_global_header(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
ui::Div render_tab_strip(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
ui::Div render_top_toolbar(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
// The breadcrumb row, placed in the toolbar after the history buttons.
ui::Div render_breadcrumbs(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
// Text metrics are counted once per text revision (ChromeState::status_metrics).
ui::Div render_bottom_status_bar(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

enum class ResizerAxis : uint8_t { Column, Row };

// A 4 px resize handle in the chrome colour, `hover` while hovered.
ui::Div resizer(std::string id, ResizerAxis axis, ui::Rgba hover, const ThemeRoles& roles);

}  // namespace ombrix::app
