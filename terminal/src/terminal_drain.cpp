/*
 * Applies the queued messages to the state, then updates the queue's line limit, which depends on
 * the resulting log length.
 */
#include "ombrix/terminal/terminal_drain.hpp"

namespace ombrix::terminal {

Redraw drain_terminal(TerminalState& state, TerminalQueue& queue,
                      const std::filesystem::path& vault_root) {
    Redraw redraw = state.apply(queue.drain(), vault_root);
    queue.set_line_limit(state.pending_line_limit());
    return redraw;
}

}  // namespace ombrix::terminal
