#pragma once

// The link-graph board that can replace the pane group.

#include <string>

#include "ombrix/graph/graph_board.hpp"
#include "ombrix/ui/focus.hpp"

namespace ombrix::app {

struct GraphBoardState {
    // The graph board replaces the document in the editor area.
    bool show_graph_view = false;
    ui::FocusHandle graph_board_focus;
    // The note the board centres on.
    std::string graph_focus_title;
    // The board itself: its copy of the link graph, layout, view and input.
    graph::GraphBoard graph_board;
};

}  // namespace ombrix::app
