#pragma once

// Where the main window opens: its usual size, made smaller to fit the
// screen's free area, and placed inside that area.

#include "ombrix/ui/geometry.hpp"

namespace ombrix::app {

// The size the window asks for on a screen with room for it.
inline constexpr ui::Size kPreferredWindowSize{1280, 800};

// Room kept above the window's content for the title bar a window manager
// adds (a screen without one just gets a slightly shorter window).
inline constexpr float kTitleBarAllowance = 32;

// The window's content bounds on a screen whose free area (without panels
// and docks) is `available`: `preferred` limited to the area's width and to
// its height less the title bar allowance (never below 640 × 480, nor above
// the area), centred across, and down from the area's top by half the room
// left over. An empty area gives `preferred` at the origin.
ui::Bounds initial_window_bounds(ui::Bounds available, ui::Size preferred = kPreferredWindowSize);

}  // namespace ombrix::app
