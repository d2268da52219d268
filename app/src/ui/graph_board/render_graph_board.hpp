#pragma once

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/view.hpp"

namespace ombrix::app {

class AppWindow;

// The graph board: the top bar with counts, hint and the seven controls,
// and the drawing area ("graph-canvas-viewport") where the rings, edges,
// arrowheads, node circles and labels are painted. Only what lies in the
// drawing area is painted; pointer input is hit-tested against the node
// circles.
ui::AnyElement render_graph_board(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
