#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "ombrix/terminal/terminal_msg.hpp"
#include "ombrix/terminal/terminal_queue.hpp"

namespace ombrix::terminal {

// One shell command to run.
struct CommandSpec {
    // Passed to the shell as one argument after "-c".
    std::string command;
    // The child's working folder (the vault root).
    std::filesystem::path working_dir;
    // The shell; empty means the user's (SHELL, else the login shell, else
    // /bin/sh).
    std::string shell;
    // The child's PATH; empty means the enriched PATH (/usr/local/bin and the
    // user's own bin folders before the inherited PATH).
    std::string path_env;
};

struct CommandRunnerOptions {
    // Bytes read from a pipe at a time at most: what the command has written
    // by then, up to this many. Default 1 MiB.
    size_t read_chunk_bytes = 1024 * 1024;
    // Longer output lines arrive in pieces of at most this size. Default 64 KiB.
    size_t max_line_bytes = 64 * 1024;
};

// Runs shell commands on a thread of its own (one single-threaded asio
// context) and reports through `queue()`:
// - a started command sends msg::Started, then its output lines as they
//   come (standard output and standard error read as bytes, split into
//   lines, decoded lossily: invalid UTF-8 never stops a reader), then
//   msg::Exited when it ends by itself, or msg::Killed after a kill;
// - a command that cannot start sends a Stderr line
//   "无法启动终端进程: {}" and msg::Exited with code -1.
// Each command runs as `shell -c command` in a process group of its own,
// with standard input from the null device. A kill ends the shell and every
// process it started (its group, its descendants, and, when the program is
// a child subreaper, the orphans it left, also those that left the group
// with setsid), even after the shell itself has ended.
// Every call is thread-safe and returns at once.
class CommandRunner {
public:
    explicit CommandRunner(CommandRunnerOptions options = {});

    // Ends every process of every command it started (as a kill does) and
    // stops the runner thread; never waits for a child to end.
    ~CommandRunner();

    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Starts a command; its messages carry the returned id.
    CommandId start(CommandSpec request);

    // Ends the command's processes; msg::Killed follows when its shell was
    // still running. Processes a finished command left behind are ended
    // too; unknown ids are ignored.
    void kill(CommandId id);

    // Where the messages arrive.
    TerminalQueue& queue();

    // True when no started command has a shell still running or output
    // still open, so no message will come until the next start; every
    // message of the commands seen ended is in the queue by then.
    bool idle() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix::terminal
