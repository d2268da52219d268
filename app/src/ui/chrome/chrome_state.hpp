#pragma once

// The window's frame: which sidebars are shown, their widths, focus-writing
// mode and the resize drag in progress.

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ui/chrome/tab_strip/tab_window.hpp"
#include "ui/chrome/panel_drag.hpp"
#include "ui/chrome/status_bar/status_model.hpp"
#include "ui/chrome/toolbar/toolbar_model.hpp"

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
    // The tab strip's scroll position, its tabs' widths as laid out, and
    // the active tab it last brought into view.
    ui::ScrollHandle tab_strip_scroll;
    std::shared_ptr<TabWidthCache> tab_widths = std::make_shared<TabWidthCache>();
    std::optional<size_t> tab_strip_shown_active;
    // The document toolbar's widths as last drawn, the controls that did
    // not fit, and their "»" menu, open at this window position.
    std::shared_ptr<ToolbarMeasure> toolbar_measure = std::make_shared<ToolbarMeasure>();
    std::vector<ToolbarControl> toolbar_overflowed;
    std::optional<ui::Point> toolbar_overflow_menu;
};

}  // namespace ombrix::app
