#pragma once

// The drawing board's painted layer: the dot grid, the shapes (the
// drawing's from their kept picture, then the one being dragged out) and
// the selection frame.

#include "ombrix/drawing/drawing_board.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ui/boards/drawing/grid_picture.hpp"
#include "ui/boards/drawing/shape_layer.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

// Paints the board's layer into the surface `bounds`; `grid` and `shapes`
// keep the pictures of the dot grid and of the drawing's shapes between
// frames.
void paint_drawing_layer(ui::Window& window, ui::Bounds bounds, const drawing::DrawingBoard& board,
                         GridPicture& grid, ShapeLayer& shapes);

// Strokes one shape (its outline from `drawing::for_each_outline`) at the
// surface origin, pan and zoom: width × zoom, its colour opaque.
void paint_shape(const drawing::DrawShape& shape, ui::Window& window, ui::Point origin,
                 drawing::Point pan, float zoom);

}  // namespace ombrix::app
