#pragma once

// Where a context menu opens: at the pointer, kept inside the window. A menu
// that would pass the right margin moves left to fit; one that would pass
// the bottom margin opens upwards from the pointer by a fixed height.

#include "ombrix/ui/geometry.hpp"

namespace ombrix::app {

struct MenuBox {
    float width = 0;      // the menu's fixed width
    float up_height = 0;  // how far it opens upwards (a fixed figure, not its height)
};

// Wide enough for a label beside the longest key chips ("Ctrl Alt Shift Right").
inline constexpr MenuBox kTabMenuBox{.width = 320, .up_height = 260};
inline constexpr MenuBox kPreviewMenuBox{.width = 248, .up_height = 220};

// The menu's top-left corner for a right click at `at` in a viewport.
ui::Point place_menu(const MenuBox& box, ui::Point at, ui::Size viewport);

}  // namespace ombrix::app
