// The preview tile of an asset of the canvas board's library: the first
// card of the asset drawn small, its outline or its vector outlines fitted
// into a 38 × 28 tile.

#include "ui/boards/canvas/render_asset_thumbnail.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/scene.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/boards/canvas/canvas_board_palette.hpp"

namespace ombrix::app {

namespace canvas_pal = canvas_board_palette;

namespace {

using canvas::Point;

// The outline of a card without vector outlines, as fractions of its box.
std::vector<Point> shape_outline(const std::optional<std::string>& shape) {
    // An unset shape equals none of these names and falls through to the rectangle at the end. The
    // points stay a little inside 0 to 1, leaving room for the stroke.
    if (shape == "diamond") return {{0.5f, 0.04f}, {0.96f, 0.5f}, {0.5f, 0.96f}, {0.04f, 0.5f}};
    if (shape == "parallelogram") {
        return {{0.18f, 0.10f}, {0.94f, 0.10f}, {0.82f, 0.90f}, {0.06f, 0.90f}};
    }
    if (shape == "terminator") {
        std::vector<Point> points;
        // Sixteen points approximate an ellipse: k = 0 gives (0.94, 0.5) and k = 4 gives (0.5,
        // 0.92).
        for (int k = 0; k < 16; ++k) {
            float theta = 2.0f * 3.14159265f * static_cast<float>(k) / 16.0f;
            points.push_back({0.5f + 0.44f * std::cos(theta), 0.5f + 0.42f * std::sin(theta)});
        }
        return points;
    }
    return {{0.06f, 0.10f}, {0.94f, 0.10f}, {0.94f, 0.90f}, {0.06f, 0.90f}};
}

void paint_outline(ui::Window& window, const std::vector<ui::Point>& points, bool closed,
                   canvas::Rgb stroke, canvas::Rgb fill) {
    if (points.size() < 2) return;
    // An open path, or one with only two points, is stroked without a fill.
    if (closed && points.size() > 2) {
        ui::Path body = ui::Path::fill();
        body.polyline(points).close();
        window.paint_path(body, canvas_pal::rgb(fill));
    }
    ui::Path line = ui::Path::stroke(1.3f);
    line.polyline(points);
    if (closed) line.close();
    window.paint_path(line, canvas_pal::rgb(stroke));
}

void paint_asset_node(ui::Window& window, ui::Bounds b, const canvas::CanvasAssetNodeSpec& node) {
    // Leaves 4 px free on each side. With bounds of 38 × 28 the room is 30 × 20, so a 200 × 100
    // card gets scale 0.15, measures 30 × 15 and starts 6.5 px down.
    float aw = std::max(b.size.width - 8.0f, 8.0f);
    float ah = std::max(b.size.height - 8.0f, 8.0f);
    // A card without width or height would otherwise divide by zero below.
    float sw = std::max(node.width, 1.0f);
    float sh = std::max(node.height, 1.0f);
    // The smaller ratio fits both sides and keeps the card's proportions.
    float scale = std::min(aw / sw, ah / sh);
    float dw = sw * scale, dh = sh * scale;
    ui::Point origin{b.origin.x + 4.0f + (aw - dw) / 2.0f, b.origin.y + 4.0f + (ah - dh) / 2.0f};
    auto map = [&](Point p) { return ui::Point{origin.x + p.x * dw, origin.y + p.y * dh}; };
    canvas::Rgb card = canvas::code_color(node.color);
    if (!node.vector_paths || node.vector_paths->empty()) {
        std::vector<ui::Point> points;
        for (Point p : shape_outline(node.shape)) points.push_back(map(p));
        paint_outline(window, points, true, card, canvas_pal::kCard);
        return;
    }
    for (const auto& path : *node.vector_paths) {
        std::vector<ui::Point> points;
        for (Point p : path.points) points.push_back(map(p));
        // A path without its own stroke takes the card's colour, and one without a fill takes the
        // plain card colour, which shows only if the path is closed.
        canvas::Rgb stroke = path.stroke ? canvas::adapt_vector_stroke(*path.stroke) : card;
        canvas::Rgb fill = path.fill ? canvas::adapt_vector_fill(*path.fill) : canvas_pal::kCard;
        paint_outline(window, points, path.closed, stroke, fill);
    }
}

}  // namespace

ui::AnyElement render_asset_thumbnail(const canvas::CanvasAssetItem& item) {
    // With no card to draw, the asset's icon stands in as text, without the tile around it.
    if (item.nodes.empty()) {
        return ui::div().text_size(ui::rems(0.875f)).child(item.icon);
    }
    // The painter captures its own copy, since it runs when the window paints, after this function
    // has returned.
    canvas::CanvasAssetNodeSpec node = item.nodes.front();
    return ui::div()
        .w(ui::px(38))
        .h(ui::px(28))
        .flex_shrink_0()
        .rounded(ui::rems(0.25f))
        .bg(canvas_pal::rgb(canvas_pal::kBackground))
        .border_1()
        .border_color(canvas_pal::rgb(canvas_pal::kLine))
        .child(ui::canvas([node](ui::Bounds b, ui::Window& window) {
                   paint_asset_node(window, b, node);
               }).size_full());
}

}  // namespace ombrix::app
