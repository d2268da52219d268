// Showing the graph board and its options from commands.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_view_mode(AppWindow& w, WindowCx& cx) {
    w.graph_view.show_graph_view = !w.graph_view.show_graph_view;
    if (w.graph_view.show_graph_view) sync_graph_board(w);
    cx.notify();
}

void flip_graph_board_option(AppWindow& w, GraphBoardOption option, WindowCx& cx) {
    w.graph_view.show_graph_view = true;
    sync_graph_board(w);
    switch (option) {
        case GraphBoardOption::LocalMode:
            report_not_built(w, "local graph", cx);
            break;
        case GraphBoardOption::TagHubs:
            report_not_built(w, "tag hub nodes", cx);
            break;
        case GraphBoardOption::LocalDepth:
            report_not_built(w, "local graph depth", cx);
            break;
    }
}

}  // namespace ombrix::app
