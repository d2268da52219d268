#pragma once

// The terminal drawer.

#include <optional>
#include <string>
#include <vector>

#include "ui/editor_input.hpp"

namespace ombrix::app {

struct TerminalState {
    bool terminal_open = false;
    bool terminal_running = false;
    // Maximised: a fixed 540 px instead of `terminal_height`.
    bool terminal_expanded = false;
    // Drawer height; memory only.
    float terminal_height = 220;
    std::vector<std::string> terminal_history;
    std::optional<size_t> terminal_history_cursor;
    std::optional<std::string> terminal_branch;
    EditorInput terminal_input;
};

}  // namespace ombrix::app
