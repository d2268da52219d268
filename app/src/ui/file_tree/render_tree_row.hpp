#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"
#include "file_tree/tree_rows.hpp"

namespace ombrix::app {

class AppWindow;

// What a row shows that the cached row does not hold.
struct TreeRowLook {
    bool open = false;      // the open document's row (files only)
    bool selected = false;  // the keyboard selection
};

// One row of the tree list ("tree-row-<index>"): guides, glyph, name, and
// a kind badge (files) or the two creation buttons and the child count
// (folders). Its handlers open, fold, create and open the context menu;
// they reach the window through its weak handle.
ui::Div render_file_tree_row(const VisibleTreeRow& row, size_t index, TreeRowLook look,
                             const ThemeRoles& roles, const ui::WeakEntity<AppWindow>& window);

}  // namespace ombrix::app
