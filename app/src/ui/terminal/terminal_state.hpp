#pragma once

// The built-in terminal: the drawer's flags and size, the command session
// (log, running command, branch), the prompt and its history, and the
// runner the commands run on.

#include <cstdint>
#include <memory>
#include <vector>

#include "ombrix/terminal/command_history.hpp"
#include "ombrix/terminal/command_runner.hpp"
#include "ombrix/terminal/log_rows.hpp"
#include "ombrix/terminal/terminal_state.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

// The log cut into rows for the width it was last drawn at; rebuilt when
// the log or the width changes.
struct TerminalLogRows {
    uint64_t revision = UINT64_MAX;  // the session's revision they were cut from
    size_t columns = 0;
    float width = 0;  // the width in px they were cut for
    std::vector<terminal::LogRow> rows;
};

// Where the terminal view is shown. The drawer and a terminal tab show the
// same session at the same time, each at its own width and scroll position.
enum class TerminalHost : uint8_t { Drawer, Tab };

// One host's log: its scroll position and its rows.
struct TerminalLogView {
    ui::ScrollHandle scroll;
    TerminalLogRows rows;
};

struct TerminalState {
    // The drawer is shown (a terminal tab shows the view regardless).
    bool terminal_open = false;
    // Maximised: a fixed 540 px instead of `terminal_height`.
    bool terminal_expanded = false;
    // Drawer height, 120 to 600 px, changed by dragging its top edge; kept
    // for the window's life.
    float terminal_height = 220;
    // The log, the running flag, the kill target and the git branch.
    terminal::TerminalState session;
    // Commands submitted at the prompt, for Up and Down.
    terminal::CommandHistory terminal_history;
    EditorInput terminal_input;
    // Started with the first command; ends every process it started when
    // the window goes.
    std::unique_ptr<terminal::CommandRunner> runner;
    // Hands the runner's messages to the session once a frame while a
    // command runs or its output is still open; idle otherwise.
    ui::Task feed;
    // The log as the drawer and as a terminal tab show it.
    TerminalLogView drawer_log;
    TerminalLogView tab_log;
    // One cell of the log's font, measured once.
    float cell_width = 0;

    TerminalLogView& log_view(TerminalHost host) {
        return host == TerminalHost::Drawer ? drawer_log : tab_log;
    }
};

}  // namespace ombrix::app
