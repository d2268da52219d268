/*
 * Turns a pointer position into a menu's top-left corner, each axis on its own: a 320 px wide menu
 * clicked at x 900 in a 1000 px wide window starts at 668.
 */
#include "ui/chrome/context_menus/menu_placement.hpp"

#include <algorithm>

namespace ombrix::app {

ui::Point place_menu(const MenuBox& box, ui::Point at, ui::Size viewport) {
    float left = at.x + box.width > viewport.width - 12
                     ? std::max(viewport.width - box.width - 12, 8.0f)
                     : std::max(at.x, 8.0f);
    float top = at.y + box.up_height > viewport.height - 20 ? std::max(at.y - box.up_height, 12.0f)
                                                            : std::max(at.y, 12.0f);
    return {left, top};
}

}  // namespace ombrix::app
