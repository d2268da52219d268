/*
 * Builds the bar dragged to resize a region: the axis picks which side stays thin and which fills
 * the parent, and flex_shrink_0 keeps the thin side from being squeezed away.
 */
#include "ui/chrome/render_chrome.hpp"

#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

ui::Div resizer(std::string id, ResizerAxis axis, ui::Rgba hover, const ThemeRoles& r) {
    ui::Div d = ui::div().id(std::move(id));
    if (axis == ResizerAxis::Column) {
        d.w(ui::px(4)).h_full().flex_shrink_0().cursor(ui::CursorStyle::ResizeColumn);
    } else {
        d.w_full().h(ui::px(4)).flex_shrink_0().cursor(ui::CursorStyle::ResizeRow);
    }
    return std::move(d).bg(r.chrome).hover([hover](ui::StyleBuilder& s) { s.bg(hover); });
}

}  // namespace ombrix::app
