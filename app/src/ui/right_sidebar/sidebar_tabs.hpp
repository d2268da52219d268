#pragma once

// The bodies of the right sidebar's tabs, one file each. Every function
// appends the tab's sections to the sidebar's scroll container.

#include <string_view>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

using SidebarCx = ui::Context<AppWindow>;

// Backlinks, outgoing links and unlinked mentions of the open note.
void render_links_tab(ui::Div& into, AppWindow& w, const ThemeRoles& r, SidebarCx& cx);
// The open note's headings passing `filter` (a `sidebar_filter_text`).
void render_outline_tab(ui::Div& into, const AppWindow& w, std::string_view filter,
                        const ThemeRoles& r, SidebarCx& cx);
// The vault's open tasks passing `filter`.
void render_tasks_tab(ui::Div& into, const AppWindow& w, std::string_view filter,
                      const ThemeRoles& r, SidebarCx& cx);
// The vault's tags with their counts passing `filter`.
void render_tags_tab(ui::Div& into, const AppWindow& w, std::string_view filter,
                     const ThemeRoles& r, SidebarCx& cx);
// The month calendar with its daily notes.
ui::Div render_calendar_panel(const AppWindow& w, const ThemeRoles& r, SidebarCx& cx);

// A small rounded badge ("L12", a count, "待创建").
ui::Div sidebar_badge(std::string text, ui::Rgba fg, ui::Rgba bg);
// The grey text a tab shows when it has nothing to list.
ui::Div sidebar_empty_text(std::string text, const ThemeRoles& r);

}  // namespace ombrix::app
