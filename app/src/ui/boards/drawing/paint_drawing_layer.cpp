// The drawing board's painted layer. The dot grid and the committed shapes
// come as kept pictures (grid_picture.hpp, shape_layer.hpp); the shape being dragged out and the selection
// frame change from frame to frame and are stroked here, their outlines
// from the drawing library mapped to the screen.
//
// Sections: mapping · selection frame · shapes.

#include "ui/boards/drawing/paint_drawing_layer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ombrix/drawing/drawing_geometry.hpp"
#include "ombrix/drawing/shape_outline.hpp"
#include "ombrix/ui/scene.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/boards/drawing/drawing_board_palette.hpp"

namespace ombrix::app {

namespace drawing_pal = drawing_board_palette;

namespace {

using drawing::DrawShape;
using drawing::Point;

// ---- mapping ----

struct Mapper {
    ui::Point origin;
    Point pan;
    float zoom;
    ui::Point operator()(Point p) const {
        return {origin.x + pan.x + p.x * zoom, origin.y + pan.y + p.y * zoom};
    }
};

Mapper mapper(ui::Point origin, Point pan, float zoom) {
    return {origin, pan, std::max(zoom, 0.1f)};
}

// Adds the shape's outline to `path`. Along a polyline, points closer than
// a pixel to the last one kept add nothing visible and are
// skipped (the end point is always kept).
void add_outline(ui::Path& path, const DrawShape& shape, const Mapper& map) {
    drawing::for_each_outline(shape, [&](std::span<const Point> points, bool closed) {
        ui::Point last = map(points.front());
        path.move_to(last);
        if (points.size() == 1) {
            path.line_to(last);  // a dot: a zero-length stroke
            return;
        }
        for (size_t i = 1; i < points.size(); ++i) {
            ui::Point p = map(points[i]);
            float dx = p.x - last.x, dy = p.y - last.y;
            if (i + 1 < points.size() && dx * dx + dy * dy < 1.0f) continue;
            path.line_to(p);
            last = p;
        }
        if (closed) path.close();
    });
}

// ---- selection frame ----

void paint_selection(ui::Window& window, const Mapper& map, const drawing::DrawingBoard& board) {
    const DrawShape* shape = board.selected_shape();
    if (!shape) return;
    auto box = drawing::shape_bounding_box(*shape);
    if (!box) return;
    ui::Point a = map({box->min_x, box->min_y});
    ui::Point c = map({box->max_x, box->max_y});
    ui::Path frame = ui::Path::stroke(1.5f);
    frame.move_to(a).line_to({c.x, a.y}).line_to(c).line_to({a.x, c.y}).close();
    window.paint_path(frame, drawing_pal::rgb(drawing_pal::kBlue));
}

}  // namespace

// ---- shapes ----

void paint_shape(const DrawShape& shape, ui::Window& window, ui::Point origin, Point pan,
                 float zoom) {
    Mapper map = mapper(origin, pan, zoom);
    ui::Path path = ui::Path::stroke(shape.stroke_width * map.zoom);
    add_outline(path, shape, map);
    if (!path.commands().empty()) window.paint_path(path, drawing_pal::rgb(shape.color));
}

void paint_drawing_layer(ui::Window& window, ui::Bounds bounds, const drawing::DrawingBoard& board,
                         GridPicture& grid, ShapeLayer& shapes) {
    if (board.show_grid()) grid.paint(window, bounds, board);
    Mapper map = mapper(bounds.origin, board.pan(), board.zoom());
    shapes.paint(window, bounds, board);
    if (const auto& stroke = board.current_stroke()) {
        paint_shape(*stroke, window, bounds.origin, board.pan(), board.zoom());
    }
    paint_selection(window, map, board);
}

}  // namespace ombrix::app
