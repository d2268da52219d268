#pragma once

// The drawing board's frame: the toolbar across the top, a notice line
// while the drawing is read-only or its last write failed, and the surface
// with the painted shapes, the text labels and the text editor bar. Input
// on it goes to the board and what the board asks for is carried out at
// once (drain_drawing_board). The board keeps its own colours under every
// theme.

#include <string_view>

#include "ombrix/ui/div.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"

namespace ombrix::app {

ui::Div render_drawing_board(AppWindow& w, DrawingBoardView& view, WindowCx& cx);

// ---- toolbar controls (render_drawing_toolbar.cpp) ----

ui::Div render_drawing_toolbar(DrawingBoardView& view, bool zh, WindowCx& cx);
// One tool button; the current tool's is highlighted.
ui::Div render_tool_btn(DrawingBoardView& view, drawing::DrawTool current, std::string_view label,
                        drawing::DrawTool tool, WindowCx& cx);
// One round colour swatch; the pen colour's has a white ring.
ui::Div render_color_btn(DrawingBoardView& view, uint32_t current, uint32_t color, WindowCx& cx);
// One width button; active when the pen width is within 0.5 of `width`.
ui::Div render_width_btn(DrawingBoardView& view, std::string_view key, std::string_view label,
                         float current, float width, WindowCx& cx);

// Converts the kit's modifiers to the board's.
drawing::Modifiers drawing_modifiers(const ui::Modifiers& m);

}  // namespace ombrix::app
