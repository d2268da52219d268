#pragma once

// The note editor's right-click menu: the wiki-link under the caret, the
// selection's actions, formatting, block commands and the clipboard.

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"
#include "ui/document/document_state.hpp"

namespace ombrix::app {

class AppWindow;
struct Overlay;

// Draws the open menu (`w.doc->editor_context_menu`) placed by
// `place_editor_menu` against the window's size; every item closes the menu
// first, then acts on the main editor (which gets focus back) or calls the
// window operation it names.
ui::AnyElement render_editor_context_menu(const Overlay& overlay, AppWindow& w,
                                          const ThemeRoles& roles, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
