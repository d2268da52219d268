#pragma once

// The window's frame pieces: global header, tab strip, document toolbar,
// status bar and the resizers between regions.

#include <string>

#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

ui::Div render_global_header(const AppWindow& w, const ThemeRoles& roles);
ui::Div render_tab_strip(const AppWindow& w, const ThemeRoles& roles);
ui::Div render_top_toolbar(const AppWindow& w, const ThemeRoles& roles);
ui::Div render_bottom_status_bar(const AppWindow& w, const ThemeRoles& roles);

enum class ResizerAxis : uint8_t { Column, Row };

// A 4 px resize handle in the chrome colour, `hover` while hovered.
ui::Div resizer(std::string id, ResizerAxis axis, ui::Rgba hover, const ThemeRoles& roles);

}  // namespace ombrix::app
