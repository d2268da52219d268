/*
 * Flips the graph board; showing it first re-indexes the vault and syncs the board, hiding it
 * skips both.
 */
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_graph_view(AppWindow& w, WindowCx& cx) {
    if (w.graph_view.show_graph_view) {
        w.graph_view.show_graph_view = false;
    } else {
        w.graph.index_vault(w.vault);
        sync_graph_board(w);
        w.graph_view.show_graph_view = true;
    }
    cx.notify();
}

}  // namespace ombrix::app
