#pragma once

// The window's frame: which sidebars are shown, their widths, focus-writing
// mode and the resize drag in progress.

#include <utility>

#include "ombrix/ui/geometry.hpp"
#include "ui/chrome/panel_drag.hpp"
#include "ui/chrome/status_bar/status_model.hpp"

namespace ombrix::app {

struct ChromeState {
    bool left_sidebar_open = true;
    bool right_sidebar_open = true;
    float left_sidebar_width = 260;
    float right_sidebar_width = 280;
    // Both sidebars' open flags, remembered while focus-writing mode is on.
    std::pair<bool, bool> sidebar_open_before_zen{true, true};
    bool zen_mode = false;
    PanelDrag panel_resize_drag;
    // The window's size at the last frame (menus placed against its edges).
    ui::Size viewport;
    // The status bar's text metrics, counted once per text revision.
    StatusMetricsMemo status_metrics;
};

}  // namespace ombrix::app
