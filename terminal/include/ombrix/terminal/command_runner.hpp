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
    // Bytes read from a pipe at a time. Default 64 KiB.
    size_t read_chunk_bytes = 64 * 1024;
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
// with standard input from the null device; a kill sends SIGKILL to the
// whole group, so background jobs and grandchildren end too.
// Every call is thread-safe and returns at once.
class CommandRunner {
public:
    explicit CommandRunner(CommandRunnerOptions options = {});

    // Kills every command still running (its whole group) and waits for the
    // runner thread.
    ~CommandRunner();

    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Starts a command; its messages carry the returned id.
    CommandId start(CommandSpec request);

    // Kills the command's process group if it still runs; msg::Killed
    // follows. Unknown or finished ids are ignored.
    void kill(CommandId id);

    // Where the messages arrive.
    TerminalQueue& queue();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix::terminal
