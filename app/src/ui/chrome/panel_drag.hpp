#pragma once

// The one resize drag in progress: a sidebar, the terminal drawer or a
// pane split, and the step that turns a pointer position into a size.

#include <optional>
#include <variant>

#include "ombrix/workspace/pane.hpp"
#include "ombrix/workspace/uuid.hpp"

namespace ombrix::app {

struct PanelDrag {
    struct LeftSidebar {
        float start_x = 0;
        float start_width = 0;
        friend bool operator==(const LeftSidebar&, const LeftSidebar&) = default;
    };
    struct RightSidebar {
        float start_x = 0;
        float start_width = 0;
        friend bool operator==(const RightSidebar&, const RightSidebar&) = default;
    };
    struct Terminal {
        float start_y = 0;
        float start_height = 0;
        friend bool operator==(const Terminal&, const Terminal&) = default;
    };
    struct PaneSplit {
        workspace::SplitDirection direction = workspace::SplitDirection::Horizontal;
        workspace::Uuid split_id;
        float start_coord = 0;
        float start_ratio = 0.5f;
        // The split's own box as a share of the editor area's length along
        // its axis (1 for the outermost split), so a nested divider follows
        // the pointer.
        float box_share = 1;
        friend bool operator==(const PaneSplit&, const PaneSplit&) = default;
    };
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    using Value = std::variant<LeftSidebar, RightSidebar, Terminal, PaneSplit, None>;
    Value value = None{};

    bool active() const { return !std::holds_alternative<None>(value); }
    friend bool operator==(const PanelDrag&, const PanelDrag&) = default;
};

inline constexpr float kLeftSidebarMin = 180, kLeftSidebarMax = 440;
inline constexpr float kRightSidebarMin = 200, kRightSidebarMax = 460;
inline constexpr float kTerminalMin = 120, kTerminalMax = 600;
inline constexpr float kSplitRatioMin = 0.15f, kSplitRatioMax = 0.85f;

// Lower bound first, then the upper bound.
inline float clamp_size(float v, float lo, float hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

// What a drag step changes and reads besides the pointer.
struct PanelSizes {
    float left_sidebar_width = 260;
    float right_sidebar_width = 280;
    float terminal_height = 220;
    bool left_sidebar_open = true;
    bool right_sidebar_open = true;
    bool terminal_open = false;
    float window_width = 1280;
    float window_height = 820;
};

// A split ratio the step wants stored.
struct SplitRatioChange {
    workspace::Uuid split_id;
    float ratio = 0.5f;
};

// Applies one pointer move to `sizes`; a pane split's new ratio is returned
// for the caller to store in the split tree.
std::optional<SplitRatioChange> apply_drag_step(const PanelDrag& drag, float x, float y,
                                                PanelSizes& sizes);

}  // namespace ombrix::app
