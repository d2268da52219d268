#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ombrix/terminal/terminal_line.hpp"

namespace ombrix::terminal {

// Which started command a message belongs to. Ids grow with every start, so
// a message of an older command never passes for the current one's.
using CommandId = uint64_t;

namespace msg {

// The child process started (a cue to look at the git branch again).
struct Started {
    CommandId command = 0;
    uint32_t pid = 0;  // 0 when unknown
};

// One line of output without its line ending, decoded lossily.
struct Line {
    CommandId command = 0;
    std::string text;
    TerminalLineKind kind = TerminalLineKind::Stdout;
};

// The command ended by itself.
struct Exited {
    CommandId command = 0;
    // The exit code (0–255) after a normal exit; none when a signal ended it
    // or waiting failed; -1 after a failed start.
    std::optional<int32_t> code;
};

// The command was killed on request (no Exited follows).
struct Killed {
    CommandId command = 0;
};

// Output lines the queue let go while the window lagged: as many lines
// arrived here, all of them older than every line after this message and
// too many to survive in the log.
struct LinesDropped {
    size_t count = 0;
};

}  // namespace msg

// What the command runner reports to the window, in order per stream.
using TerminalMsg =
    std::variant<msg::Started, msg::Line, msg::Exited, msg::Killed, msg::LinesDropped>;

}  // namespace ombrix::terminal
