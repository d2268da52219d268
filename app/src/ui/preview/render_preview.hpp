#pragma once

// The preview page of the open note: title row, properties, its blocks and
// a footer, in one scrolling column.

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// The page's scroll container ("editor-preview-scroll"): item 0 is the
// header column, item k + 1 the wrapper of the k-th visible block, the
// footer last. Changes no state while building (beyond the layout cache).
ui::Div render_preview_mode_view(AppWindow& w, ui::Context<AppWindow>& cx);

// The front-matter properties panel ("preview-properties"), shown for every
// note, also one without front matter.
ui::AnyElement render_properties_panel(AppWindow& w, const ThemeRoles& r, bool zh,
                                       ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
