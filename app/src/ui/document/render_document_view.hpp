#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The active pane's body: the open document in the view of its kind. A
// note in source, preview or split form; boards, the agent panel and the
// terminal in their slots; an image fitted to the area, the PDF card, or
// the text or attachment view of any other file. Changes nothing.
ui::Div render_editor_view(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

// The source-editing column of a note: the insert toolbar, the find bar
// while it is open, the completion panel while candidates exist, and the
// note editor in its scroll area.
ui::Div render_edit_mode_view(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

// The viewers of files that are not notes or boards.
ui::Div render_image_viewer(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
ui::Div render_pdf_viewer(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);
ui::Div render_other_file_viewer(AppWindow& w, const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
