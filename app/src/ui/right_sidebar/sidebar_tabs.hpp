#pragma once

// The bodies of the right sidebar's tabs, one file each. Every function
// appends the tab's sections to the sidebar's scroll container.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "shell_state/persisted_state.hpp"
#include "theme/theme_roles.hpp"
#include "ui/right_sidebar/sidebar_lists.hpp"

namespace ombrix::app {

class AppWindow;

using SidebarCx = ui::Context<AppWindow>;

// Backlinks, outgoing links and unlinked mentions of the open note.
void render_links_tab(ui::Div& into, AppWindow& w, const ThemeRoles& r, SidebarCx& cx);
// The open note's headings passing `filter` (a `sidebar_filter_text`).
void render_outline_tab(ui::Div& into, AppWindow& w, std::string_view filter, const ThemeRoles& r,
                        SidebarCx& cx);
// The vault's open tasks passing `filter`.
void render_tasks_tab(ui::Div& into, const AppWindow& w, std::string_view filter,
                      const ThemeRoles& r, SidebarCx& cx);
// The vault's tags with their counts passing `filter`.
void render_tags_tab(ui::Div& into, AppWindow& w, std::string_view filter, const ThemeRoles& r,
                     SidebarCx& cx);
// The month calendar with its daily notes.
ui::Div render_calendar_panel(const AppWindow& w, const ThemeRoles& r, SidebarCx& cx);

// True for the tabs listing vault-wide data (links, tasks, tags): until the
// window's first index lands they show their loading state, not lists
// made without it.
bool right_tab_needs_vault_index(RightPanelTab tab);

// The open note's headings, taken from its parse once per parse.
const std::vector<OutlineEntry>& sidebar_headings(AppWindow& w);
// Indices into `sidebar_headings` of the headings passing `filter`.
const std::vector<size_t>& sidebar_shown_headings(AppWindow& w, std::string_view filter);
// Indices into the vault's tag counts of the tags passing `filter`.
const std::vector<size_t>& sidebar_shown_tags(AppWindow& w, std::string_view filter);

// A small rounded badge ("L12", a count, "待创建").
ui::Div sidebar_badge(std::string text, ui::Rgba fg, ui::Rgba bg);
// The grey text a tab shows when it has nothing to list.
ui::Div sidebar_empty_text(std::string text, const ThemeRoles& r);

}  // namespace ombrix::app
