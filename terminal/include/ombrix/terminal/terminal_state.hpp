#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/terminal/terminal_line.hpp"
#include "ombrix/terminal/terminal_msg.hpp"

namespace ombrix::terminal {

// The log keeps this many lines: each output line over it drops the oldest.
inline constexpr size_t kMaxLogLines = 1500;

// What the window does after `TerminalState::submit`.
enum class SubmitAction {
    Ignored,  // blank input: nothing changed, the input keeps its text
    Handled,  // echoed (and answered by a built-in, or warned): clear the input, redraw
    Start,    // echoed: clear the input, start `SubmitResult::command`, redraw
};

struct SubmitResult {
    SubmitAction action = SubmitAction::Ignored;
    std::string command;  // the trimmed command, for Start
};

// Whether `apply` changed anything the view shows.
enum class Redraw { No, Yes };

// The built-in terminal's state, kept by the window and touched only on its
// thread: the log, the running flag, the handle a kill needs, the branch.
struct TerminalState {
    std::deque<TerminalLine> lines;  // the log, in display order
    bool running = false;            // a command runs (cleared at once by a kill)
    // The command a kill would stop; present while one runs.
    std::optional<CommandId> kill_target;
    std::optional<std::string> git_branch;  // for the drawer's header
    bool visible = false;                   // the drawer is shown ("exit" hides it)
    // The language of the lines the terminal writes itself (banner, help,
    // warnings and notices): Chinese, else English.
    bool chinese = true;
    // Grows with every change of `lines` made through the operations below,
    // so a view can keep what it derives from the log until it changes.
    uint64_t revision = 0;

    // Shows the drawer: re-reads the git branch of `vault_root` and, when
    // the log is empty, writes the banner (the folder's name and a hint).
    void show(const std::filesystem::path& vault_root);

    // One submitted input, in the vault folder `vault_root`. Trims Unicode
    // white space; blank input is ignored. Otherwise appends the echo line,
    // then answers the built-ins compared exactly ("clear"/"cls" empty the
    // log, echo included; "exit" hides the drawer; "pwd" prints the root;
    // "help" prints five lines). Any other command gets the busy warning
    // while one runs (it is dropped, not queued), else is to be started.
    SubmitResult submit(std::string_view text, const std::filesystem::path& vault_root);

    // The window started the command of a Start result under `id`.
    void command_started(CommandId id);

    // The kill button: takes the kill target out (the caller asks the runner
    // to kill it when present) and clears `running` at once; the notice comes
    // later with msg::Killed.
    std::optional<CommandId> take_kill_target();

    // The clear chip: empties the log; a running command goes on.
    void clear();

    // Applies drained messages, oldest first: output lines are coloured and
    // appended (dropping the oldest line past 1,500); Exited and Killed add
    // their notices, and end the running state only when they belong to the
    // current command, so a late notice of a killed command never touches a
    // newer one; Started and Exited re-read the git branch of `vault_root`.
    Redraw apply(std::deque<TerminalMsg>&& messages, const std::filesystem::path& vault_root);

    // How many output lines the queue should keep while the window lags:
    // as many as the log can show.
    size_t pending_line_limit() const;
};

// The echo of a submitted command: arrow, folder name, "$ ", the command.
TerminalLine echo_line(std::string_view command, const std::filesystem::path& vault_root);

}  // namespace ombrix::terminal
