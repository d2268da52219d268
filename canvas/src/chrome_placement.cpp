/*
 * Picks what the floating bar belongs to from the board's selection, then derives stacked vertical
 * positions from that: the bar's bottom edge feeds the dropdown's top.
 */
#include "ombrix/canvas/chrome_placement.hpp"

namespace ombrix::canvas {

FloatingBarTarget floating_bar_target(const BoardModel& board) {
    if (board.primary_node_id()) return {.card = board.find_node(*board.primary_node_id())};
    if (board.selected_edge_id()) {
        for (const CanvasEdge& e : board.document().edges) {
            if (e.id == *board.selected_edge_id()) return {.connector = &e};
        }
    }
    return {};
}

float floating_bar_bottom(const BoardModel& board) {
    // With no bar shown, the dropdown sits just kDropdownGap from the top.
    if (!floating_bar_target(board).shown()) return 0.0f;
    float bottom = kFloatingBarTop + kFloatingBarRowHeight;
    if (board.menus().color_row_open) bottom += kFloatingBarGap + kFloatingColorRowHeight;
    return bottom;
}

float dropdown_top(const BoardModel& board) {
    return floating_bar_bottom(board) + kDropdownGap;
}

}  // namespace ombrix::canvas
