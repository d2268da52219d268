#pragma once

// A sandboxed child program for plugin runs (the Node.js host of
// WebAssembly components, the script host of JavaScript): started from an argument
// vector with an empty environment, in a process group of its own, with a
// CPU-time limit, standard input from the null device, standard output and
// error collected together (capped), and two message pipes: the child reads
// ours on fd 3 and writes its own on fd 4. Destroying it kills the whole
// group and reaps the child, so no process outlives a run.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::plugins::detail {

struct ChildSpec {
    std::filesystem::path program;
    std::vector<std::string> args;  // without the program name
    std::chrono::seconds cpu_limit{10};
};

// What waiting for the next message line gave.
enum class ChildEvent { Line, Closed, Timeout, TooLong };

class NodeChild {
public:
    static core::Result<NodeChild> start(const ChildSpec& launch);

    NodeChild(NodeChild&& other) noexcept;
    NodeChild& operator=(NodeChild&&) = delete;
    NodeChild(const NodeChild&) = delete;
    ~NodeChild();

    // Writes one line (a newline is added) to the child's fd 3.
    core::VoidResult send_line(const std::string& line);

    // Waits up to `timeout` for the next line on the child's fd 4 (at most
    // `max_line` bytes), collecting output in the meantime. `line` holds the
    // line without its newline.
    ChildEvent next_line(std::chrono::milliseconds timeout, size_t max_line, std::string& line);

    // Kills the process group, reaps the child and returns its wait status
    // text ("exit status 1", "signal 9"). Safe to call twice.
    std::string finish(std::chrono::milliseconds grace);

    // The child's process id (also its group's); -1 once it was reaped.
    pid_t pid() const { return pid_; }

    // What the child wrote to standard output and error (first 64 KiB).
    const std::string& output() const { return output_; }

private:
    NodeChild() = default;
    void drain_output();

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    int output_fd_ = -1;
    std::string buffer_;  // message bytes not yet split into lines
    std::string output_;
    std::string status_;
};

}  // namespace ombrix::plugins::detail
