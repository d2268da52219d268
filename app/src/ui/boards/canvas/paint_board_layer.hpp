#pragma once

// The painted bottom layer of the canvas board: the dot grid, the outlines
// of vector and flowchart cards, the connectors with their arrowheads, the
// connect preview and the marquee. Only what meets the surface is painted.

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/card_index.hpp"
#include "ombrix/ui/geometry.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

// What one frame paints, taken from the board when the frame is built.
struct BoardLayerInput {
    canvas::CowList<canvas::CanvasNode> nodes;
    canvas::CowList<canvas::CanvasEdge> edges;
    std::shared_ptr<const canvas::CardIndex> index;
    std::unordered_set<std::string> selected;
    std::optional<std::string> connect_target;
    std::optional<std::string> connect_source;
    std::optional<std::string> selected_edge;
    std::optional<std::pair<canvas::Point, canvas::Point>> preview;  // anchor, current
    std::optional<std::pair<canvas::Point, canvas::Point>> marquee;  // start, current
    float zoom = 1.0f;
    canvas::Point pan;
};

// Paints the layer into `bounds` (the surface), clipped to it.
void paint_board_layer(ui::Window& window, ui::Bounds bounds, const BoardLayerInput& in);

// The dot grid's first offset and step along one axis: the step is
// max(zoom × 28, 12) px and the offset lies in [0, step).
std::pair<float, float> grid_offset_and_step(float pan, float zoom);

}  // namespace ombrix::app
