/*
 * Computes what a resize drag does for one pointer position. Each step works from the size and
 * position stored at the start of the drag, so errors do not add up from step to step. Sidebar and
 * terminal drags write to `sizes`; a pane split is returned for the caller to apply.
 */
#include "ui/chrome/panel_drag.hpp"

#include <algorithm>

namespace ombrix::app {

std::optional<SplitRatioChange> apply_drag_step(const PanelDrag& drag, float x, float y,
                                                PanelSizes& sizes) {
    if (auto* d = std::get_if<PanelDrag::LeftSidebar>(&drag.value)) {
        sizes.left_sidebar_width =
            clamp_size(d->start_width + (x - d->start_x), kLeftSidebarMin, kLeftSidebarMax);
    } else if (auto* r = std::get_if<PanelDrag::RightSidebar>(&drag.value)) {
        // Reversed against the left sidebar: moving left widens this one.
        sizes.right_sidebar_width =
            clamp_size(r->start_width + (r->start_x - x), kRightSidebarMin, kRightSidebarMax);
    } else if (auto* t = std::get_if<PanelDrag::Terminal>(&drag.value)) {
        sizes.terminal_height =
            clamp_size(t->start_height + (t->start_y - y), kTerminalMin, kTerminalMax);
    } else if (auto* s = std::get_if<PanelDrag::PaneSplit>(&drag.value)) {
        float available = 0;
        float coord = 0;
        if (s->direction == workspace::SplitDirection::Vertical) {
            available =
                sizes.window_height - 80 - (sizes.terminal_open ? sizes.terminal_height : 0);
            coord = y;
        } else {
            available = sizes.window_width -
                        (sizes.left_sidebar_open ? sizes.left_sidebar_width : 0) -
                        (sizes.right_sidebar_open ? sizes.right_sidebar_width : 0);
            coord = x;
        }
        // With 1000 px and a share of 0.5, 500 px are available, so a 50 px move changes the ratio
        // by 0.1. The limits keep the divisor at 2 or more.
        available = std::max(available, 200.0f) * std::clamp(s->box_share, 0.01f, 1.0f);
        float ratio = clamp_size(s->start_ratio + (coord - s->start_coord) / available,
                                 kSplitRatioMin, kSplitRatioMax);
        return SplitRatioChange{s->split_id, ratio};
    }
    return std::nullopt;
}

}  // namespace ombrix::app
