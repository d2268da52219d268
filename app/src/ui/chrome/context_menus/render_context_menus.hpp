#pragma once

// The tab and preview context menus, drawn by their overlay entries while
// their states are set.

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

struct Overlay;
class AppWindow;

ui::AnyElement render_tab_context_menu(const Overlay& overlay, AppWindow& w,
                                       const ThemeRoles& roles, ui::Context<AppWindow>& cx);
ui::AnyElement render_preview_context_menu(const Overlay& overlay, AppWindow& w,
                                           const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
