#pragma once

// The preview's and note editor's type size (zoom).

#include <cstdint>

#include "editor_tools/view_geometry.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Larger: one point up, at most 24 (preview); Smaller: one point down, at
// least 12; Reset: 15 (preview) and 14 (editor).
using FontSizeStep = ZoomStep;

// Changes the preview size, keeps the editor one point smaller (11-23),
// saves the vault state and says the new sizes in the status bar.
void adjust_font_size(AppWindow& w, FontSizeStep step, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
