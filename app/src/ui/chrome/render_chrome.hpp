#pragma once

// The window's frame pieces: global header, tab strip, document toolbar,
// status bar and the resizers between regions.

#include <string>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"
#include "ui/chrome/toolbar/toolbar_model.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

struct Overlay;
class AppWindow;

// Each band is built anew every frame from the window's state; its
// handlers call window operations (chrome/<band>/).
ui::Div render_global_header(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
ui::Div render_tab_strip(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
ui::Div render_top_toolbar(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

// A control of the toolbar's right group: its label in the interface
// language, and what it does (from the bar or from its "»" menu).
std::string toolbar_control_label(const AppWindow& w, ToolbarControl control);
void run_toolbar_control(AppWindow& w, ToolbarControl control, ui::Window& window,
                         ui::Context<AppWindow>& cx);

// The toolbar's "»" menu of the controls that did not fit, in the overlay
// table: it closes on a press elsewhere and on Escape.
Overlay toolbar_overflow_overlay();
// The breadcrumb row, placed in the toolbar after the history buttons.
ui::Div render_breadcrumbs(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
// Text metrics are counted once per text revision (ChromeState::status_metrics).
ui::Div render_bottom_status_bar(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

enum class ResizerAxis : uint8_t { Column, Row };

// A 4 px resize handle in the chrome colour, `hover` while hovered.
ui::Div resizer(std::string id, ResizerAxis axis, ui::Rgba hover, const ThemeRoles& roles);

}  // namespace ombrix::app
