#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void sync_graph_board(AppWindow& w) {
    // The graph board follows the open note; its view arrives with the board.
    w.graph_view.graph_focus_title = w.doc.title;
}

}  // namespace ombrix::app
