#pragma once

// The Edit menu's six actions. The menu raises them at the focused element,
// so whatever has focus answers them as its own keys: the note editor or a
// single-line input, a canvas or drawing board; the window's root takes the
// rest (the note while it is edited, else the preview).

#include "ombrix/ui/action.hpp"

namespace ombrix::app::app_menu {

OMBRIX_ACTION(app_menu, UndoAction)
OMBRIX_ACTION(app_menu, RedoAction)
OMBRIX_ACTION(app_menu, CutAction)
OMBRIX_ACTION(app_menu, CopyAction)
OMBRIX_ACTION(app_menu, PasteAction)
OMBRIX_ACTION(app_menu, SelectAllAction)

}  // namespace ombrix::app::app_menu
