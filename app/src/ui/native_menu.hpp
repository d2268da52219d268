#pragma once

// The window's menu bar on the desktop: the menus of app_menu.hpp turned
// into the platform's menu bar, coloured like the window's theme.

#include <filesystem>
#include <vector>

#include "ombrix/platform_app/menu.hpp"
#include "ombrix/ui/native_window.hpp"
#include "theme/theme_roles.hpp"
#include "ui/app_menu.hpp"

namespace ombrix::app {

// The menus as the platform layer takes them (labels, actions, roles and
// shortcut texts).
std::vector<platform_app::Menu> native_menus(const std::vector<MenuSpec>& menus);

// Builds the menu bar of the window from `build_menu_bar(recent_vaults,
// chinese)`.
void install_native_menu(ui::NativeWindow& window,
                         const std::vector<std::filesystem::path>& recent_vaults,
                         const ui::Keymap& keymap, bool chinese = false);

// Colours the menu bar and its menus with the theme's menu colours.
void apply_menu_theme(ui::NativeWindow& window, const ThemeRoles& roles);

class AppWindow;

// Colours the menus like `entity`'s theme now and again after every change
// of the window that brings other menu colours (a theme or light/dark
// switch), as long as the subscription lives. `window` must outlive it.
[[nodiscard]] ui::Subscription keep_menu_theme(ui::NativeWindow& window, ui::App& app,
                                               const ui::Entity<AppWindow>& entity);

// Builds the menu bar in `entity`'s interface language now and again after
// every change of the window that switches the language, as long as the
// subscription lives. `window` must outlive it.
[[nodiscard]] ui::Subscription keep_menu_language(ui::NativeWindow& window, ui::App& app,
                                                  const ui::Entity<AppWindow>& entity,
                                                  std::vector<std::filesystem::path> recent_vaults);

}  // namespace ombrix::app
