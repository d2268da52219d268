/*
 * Computes the main window's opening rectangle from plain numbers; a free area of 1920 by 1080 at
 * the origin gives 1280 by 800 at (320, 124).
 */
#include "main/window_placement.hpp"

#include <algorithm>

namespace ombrix::app {

ui::Bounds initial_window_bounds(ui::Bounds available, ui::Size preferred) {
    if (available.empty()) return {{0, 0}, preferred};
    const float room_height = std::max(available.size.height - kTitleBarAllowance, 0.0f);
    // The outer limit is applied last, so an area 500 wide gives 500, not the 640 minimum.
    const float width = std::min(std::max(std::min(preferred.width, available.size.width), 640.0f),
                                 available.size.width);
    const float height =
        std::min(std::max(std::min(preferred.height, room_height), 480.0f), available.size.height);
    const float left = available.origin.x + (available.size.width - width) / 2;
    const float spare = std::max(available.size.height - kTitleBarAllowance - height, 0.0f);
    const float top = available.origin.y + spare / 2;
    return {{left, top}, {width, height}};
}

}  // namespace ombrix::app
