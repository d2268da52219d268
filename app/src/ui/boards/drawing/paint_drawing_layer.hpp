#pragma once

// The drawing board's painted layer: the dot grid, the shapes (the
// drawing's, then the one being dragged out) and the selection frame.

#include "ombrix/drawing/drawing_board.hpp"
#include "ombrix/ui/geometry.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

// Paints the board's layer into the surface `bounds`. Shapes whose box lies
// outside the surface are skipped.
void paint_drawing_layer(ui::Window& window, ui::Bounds bounds, const drawing::DrawingBoard& board);

// Strokes one shape (its outline from `drawing::for_each_outline`) at the
// surface origin, pan and zoom: width × zoom, its colour opaque.
void paint_shape(const drawing::DrawShape& shape, ui::Window& window, ui::Point origin,
                 drawing::Point pan, float zoom);

}  // namespace ombrix::app
