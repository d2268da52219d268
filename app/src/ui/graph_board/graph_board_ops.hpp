#pragma once

// The graph board's operations on the window: ending a press (a click
// opens a note or searches a tag) and answering the board's events.

#include "ombrix/graph/graph_board.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Ends a node drag or a pan on the board (the primary button released
// anywhere); a click on a node is answered with
// handle_graph_board_event.
void finish_graph_board_press(AppWindow& w, ui::Context<AppWindow>& cx);

// Starts the board's next job on the background pool while the board is
// shown: the sync it waits for (the copy of the graph and the simulation
// made again), else a batch of the steps that wait (none while a job is
// out). A job's landing redraws the board and starts the next, so the board
// follows the graph and its layout settles without holding the interface
// thread. Called by every frame of the board.
void settle_graph_board_in_background(AppWindow& w, ui::Context<AppWindow>& cx);

// OpenNote opens the note (a canvas or drawing node opens its file); a
// ghost node's note is looked for, or created empty, inside the vault only.
// SearchTag opens the search dialog on the tag.
void handle_graph_board_event(AppWindow& w, const graph::GraphBoardEvent& event,
                              ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
