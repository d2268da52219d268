// Showing the graph board and its options from commands.

#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_view_mode(AppWindow& w, WindowCx& cx) {
    w.graph_view->show_graph_view = !w.graph_view->show_graph_view;
    if (w.graph_view->show_graph_view) {
        sync_graph_board(w);
        // The local graph opens fitted to its few nodes.
        if (w.graph_view->graph_board.local_mode) w.graph_view->graph_board.fit_to_view();
    }
    cx.notify();
}

void flip_graph_board_option(AppWindow& w, GraphBoardOption option, WindowCx& cx) {
    w.graph_view->show_graph_view = true;
    graph::GraphBoard& board = w.graph_view->graph_board;
    // Following the graph keeps the layout unless the graph changed; an
    // option never starts the layout over.
    sync_graph_board(w);
    switch (option) {
        case GraphBoardOption::LocalMode:
            board.local_mode = !board.local_mode;
            board.fit_to_view();
            break;
        case GraphBoardOption::TagHubs:
            // The tag nodes join or leave; every other node keeps its place
            // and the layout settles around them in the background.
            board.press_control(graph::BoardControl::TagNodes);
            break;
        case GraphBoardOption::LocalDepth:
            board.local_mode = true;
            board.local_depth = board.local_depth < 2 ? 2 : 1;
            board.fit_to_view();
            break;
    }
    cx.notify();
}

}  // namespace ombrix::app
