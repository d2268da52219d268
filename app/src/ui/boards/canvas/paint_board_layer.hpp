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
#include "ombrix/canvas/connector_ends.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ui/boards/canvas/dot_grid.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

// Below this zoom the board is seen far out and drawn with less detail:
// cards and connector badges without shadows.
inline constexpr float kFarOutZoom = 0.5f;

// What one frame paints, taken from the board when the frame is built.
struct BoardLayerInput {
    canvas::CowList<canvas::CanvasNode> nodes;
    canvas::CowList<canvas::CanvasEdge> edges;
    std::shared_ptr<const canvas::ConnectorEnds> ends;  // of `nodes` and `edges`
    std::unordered_set<std::string> selected;
    // Cards a drag is moving or resizing: their connectors are painted
    // after the others, so the others paint the same from frame to frame.
    std::unordered_set<std::string> moving;
    std::optional<std::string> connect_target;
    std::optional<std::string> connect_source;
    std::optional<std::string> selected_edge;
    std::optional<std::pair<canvas::Point, canvas::Point>> preview;  // anchor, current
    std::optional<std::pair<canvas::Point, canvas::Point>> marquee;  // start, current
    float zoom = 1.0f;
    canvas::Point pan;
    // The board's grid pictures (kept between frames); no grid without.
    DotGridCache* grid = nullptr;
};

// Paints the layer into `bounds` (the surface), clipped to it.
void paint_board_layer(ui::Window& window, ui::Bounds bounds, const BoardLayerInput& in);

}  // namespace ombrix::app
