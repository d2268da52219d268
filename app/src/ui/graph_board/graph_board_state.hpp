#pragma once

// The link-graph board that can replace the pane group.

#include <memory>
#include <optional>
#include <string>

#include "ombrix/graph/board_picture.hpp"
#include "ombrix/graph/graph_board.hpp"
#include "ombrix/ui/focus.hpp"
#include "ombrix/ui/image.hpp"

namespace ombrix::app {

// A picture of the board's edges and nodes kept between frames while the
// board pans (see board_picture.hpp).
struct KeptBoardPicture {
    graph::BoardPicture picture;
    std::shared_ptr<const ui::RenderImage> image;
};

struct GraphBoardState {
    // The graph board replaces the document in the editor area.
    bool show_graph_view = false;
    ui::FocusHandle graph_board_focus;
    // The note the board centres on.
    std::string graph_focus_title;
    // The board itself: its copy of the link graph, layout, view and input.
    graph::GraphBoard graph_board;
    // The picture the last frame showed, if it painted one; let go as soon
    // as a frame paints the board straight or the board is hidden.
    std::optional<KeptBoardPicture> board_picture;
};

}  // namespace ombrix::app
