#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The wiki-link hover card over the lower right corner of the editor area:
// the note's name and word count, its excerpt in a scrolling body, an open
// and a close button. Only called while a card is shown.
ui::Div render_hover_card(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
