#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection_processes.hpp"
#include "ombrix/agent/acp_client.hpp"
#include "ombrix/core/child_process.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::agent {

namespace fs = std::filesystem;

// How an agent terminal ended, in the protocol's words and in the
// numbers older agents read from "exitCode".
struct TerminalExit {
    std::optional<int> exit_code;       // null after a death by signal
    std::optional<std::string> signal;  // "SIGKILL", "SIGTERM", …
    int legacy_code = -1;               // code, -9 killed, 124 timed out, -1 other signal
};

// Collected output of one terminal: whole lines of both streams, each ended
// by a line feed ("\r\n" counts as one ending). At most `limit` bytes are
// kept; older bytes go first, cut at a character boundary, and `truncated`
// is then set.
struct TerminalOutput {
    std::string bytes;
    size_t limit = 0;
    bool truncated = false;

    void append_line(std::string_view line);
};

// One command the agent started. Everything runs on the connection's
// thread, so nothing here is locked.
struct ManagedTerminal {
    ManagedTerminal(core::ChildProcess process, size_t output_limit,
                    const boost::asio::any_io_executor& executor)
        : child(std::move(process)), life_timer(executor), streams_closed(executor) {
        output.limit = output_limit;
    }

    core::ChildProcess child;
    TerminalOutput output;
    std::optional<TerminalExit> exit;  // set once, when the shell was reaped
    bool kill_requested = false;       // a kill, a release or the end of the connection
    bool timed_out = false;            // the life limit was reached
    bool shell_ended = false;          // reaped; the exit waits for the output to drain
    boost::asio::steady_timer life_timer;
    // The shell's output and error streams not read to their end yet; the
    // timer is cancelled when the last one ends.
    int open_streams = 2;
    boost::asio::steady_timer streams_closed;
    // terminal/wait_for_exit requests held until the exit (or their limit).
    struct PendingWait {
        core::Json request_id;
        std::shared_ptr<boost::asio::steady_timer> timer;
    };
    std::vector<PendingWait> waits;
};

// The terminals of one connection and what their requests need.
struct TerminalHost {
    boost::asio::any_io_executor executor;
    fs::path root;  // every working folder is confined to it
    AcpConnectionOptions options;
    // Writes an answer that could not be given at once (a held wait).
    std::function<void(core::Json)> reply_later;
    std::map<std::string, std::shared_ptr<ManagedTerminal>> terminals;
    uint64_t next_terminal_number = 1;
    // Where every terminal's processes are recorded for the window.
    std::shared_ptr<ConnectionProcesses> processes;

    // Kills every terminal's process group and closes its pipes, so the
    // terminals' tasks end; held waits are answered first.
    void shut_down();
};

// What a terminal request gets: an answer to write now, or nothing yet (a
// wait that is answered through `reply_later`).
struct TerminalAnswer {
    std::optional<core::Json> now;
};

// Handles terminal/create, terminal/output, terminal/wait_for_exit,
// terminal/kill and terminal/release (and their underscore spellings);
// nothing for any other message or one without an "id".
//
// create runs the user's shell with "-c" and the command followed by its
// arguments, each argument quoted for the shell, in a working folder
// confined to the root (a folder outside it is refused with -32001), in a
// process group of its own. Output beyond `outputByteLimit` (else the
// connection's default) drops its oldest bytes. wait_for_exit answers when
// the command ends, or after the connection's wait limit with a null exit
// code. kill and release kill the whole process group.
std::optional<TerminalAnswer> handle_terminal_request(TerminalHost& host,
                                                      const core::Json& message);

// Quotes one argument for a POSIX shell: 'it'\''s'.
std::string shell_quote(std::string_view argument);

}  // namespace ombrix::agent
