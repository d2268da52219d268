#pragma once

// Choosing the theme and the language of the window.

#include <string_view>

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Makes `theme_id` the window's theme: light exactly for "catppuccin-latte",
// every editor and input follows, the status bar names the id and the vault
// state is saved. An id outside the six draws like Mocha (or Latte).
void set_theme_id(AppWindow& w, std::string_view theme_id, ui::Context<AppWindow>& cx);

// Gives the note editor and every input the window's light flag, so their
// text and syntax colours follow the theme.
void sync_editors_theme(AppWindow& w, ui::Context<AppWindow>& cx);

// Makes the locale pack of `code` active (normalised; empty means zh-CN),
// records it in the global and vault state and says so in the new language.
// A code no pack has changes nothing and saves nothing; returns whether a
// pack was found.
bool set_locale_code(AppWindow& w, std::string_view code, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
