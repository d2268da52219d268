#pragma once

// Where the board's floating chrome sits on its surface: the floating
// selection bar in the top-right corner, and the toolbar's dropdown panels,
// which hang below the bar while it is shown so that no dropdown hides it.
// Lengths are px from the surface's top edge.

#include "ombrix/canvas/board_model.hpp"

namespace ombrix::canvas {

// What the floating selection bar is for: the primary card (when it is in
// the document), else the selected connector (when it is in the document),
// else nothing. A primary card id that names no card gives no bar, also
// when a connector is selected.
struct FloatingBarTarget {
    const CanvasNode* card = nullptr;
    const CanvasEdge* connector = nullptr;
    bool shown() const { return card || connector; }
};
FloatingBarTarget floating_bar_target(const BoardModel& board);

// The bar's form, which the view draws with these lengths.
inline constexpr float kFloatingBarTop = 14.0f;        // its top edge
inline constexpr float kFloatingBarRight = 16.0f;      // from the right edge
inline constexpr float kFloatingBarRowHeight = 42.0f;  // the main row, borders included
inline constexpr float kFloatingColorRowHeight = 38.0f;
inline constexpr float kFloatingBarGap = 6.0f;  // between the main row and the colour row

// The space between the surface's top edge, or the bar, and a dropdown.
inline constexpr float kDropdownGap = 8.0f;

// The lowest edge of the floating bar (its colour row included while that
// is open); 0 while no bar is shown.
float floating_bar_bottom(const BoardModel& board);

// The top edge of the toolbar's dropdown panels: kDropdownGap below the
// surface's top edge, or below the floating bar while it is shown.
float dropdown_top(const BoardModel& board);

}  // namespace ombrix::canvas
