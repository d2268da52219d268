#pragma once

#include <filesystem>

#include "ombrix/terminal/terminal_queue.hpp"
#include "ombrix/terminal/terminal_state.hpp"

namespace ombrix::terminal {

// What the window runs once per frame (and when the queue's wakeup fires):
// applies every pending message to `state` in one batch, then tells the
// queue how many lines the log can show now, so that what it drops while
// the window lags would have been trimmed anyway. Redraw::Yes when
// anything arrived.
Redraw drain_terminal(TerminalState& state, TerminalQueue& queue,
                      const std::filesystem::path& vault_root);

}  // namespace ombrix::terminal
