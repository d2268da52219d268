#include "ombrix/terminal/command_runner.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <map>
#include <span>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "ombrix/core/child_process.hpp"
#include "ombrix/core/line_splitter.hpp"
#include "ombrix/core/process_tree.hpp"

namespace ombrix::terminal {

namespace asio = boost::asio;

namespace {

// One started command, shared by its waiter and its two readers; touched
// only on the runner thread. It is kept until the shell was reaped and both
// readers reached the end of their stream, which can be long after the
// shell ended when a background job holds its output open.
struct RunningCommand {
    CommandId id = 0;
    core::ChildProcess child;
    bool kill_requested = false;
    bool reaped = false;
    int open_streams = 2;
};

}  // namespace

class CommandRunner::Impl {
public:
    explicit Impl(CommandRunnerOptions options)
        : options_(options), work_(io_.get_executor()), thread_([this] { io_.run(); }) {}

    // Ends every process of every command, then stops the runner thread
    // without waiting for any child: shells not reaped yet are left to the
    // orphan reaper.
    ~Impl() {
        asio::post(io_, [this] {
            std::vector<core::ProcessTree> trees;
            for (const auto& [id, command] : running_) trees.push_back(command->child.tree());
            for (const auto& [id, command] : finished_) trees.push_back(command->child.tree());
            for (const auto& [id, tree] : left_behind_) trees.push_back(tree);
            core::end_process_trees(trees);
            io_.stop();
        });
        thread_.join();
    }

    CommandId start(CommandSpec request) {
        ++live_;
        CommandId id = ++last_id_;
        asio::co_spawn(io_, run(id, std::move(request)), asio::detached);
        return id;
    }

    // Ends the command's shell and everything it started, also when the
    // shell has already ended and left background jobs behind.
    void kill(CommandId id) {
        asio::post(io_, [this, id] {
            if (auto it = running_.find(id); it != running_.end()) {
                RunningCommand& command = *it->second;
                if (!command.reaped) command.kill_requested = true;
                command.child.kill_tree();
            } else if (auto finished = finished_.find(id); finished != finished_.end()) {
                finished->second->child.kill_tree();
            } else if (auto left = left_behind_.find(id); left != left_behind_.end()) {
                core::ProcessTree trees[] = {left->second};
                core::end_process_trees(trees);
                left_behind_.erase(left);
            }
        });
    }

    TerminalQueue& queue() { return queue_; }

    bool idle() const { return live_ == 0; }

private:
    asio::awaitable<void> run(CommandId id, CommandSpec request) {
        std::string shell = request.shell.empty() ? core::user_shell() : request.shell;
        std::string path = request.path_env.empty() ? core::enriched_path() : request.path_env;
        auto child =
            core::ChildProcess::start(io_.get_executor(), {.program = shell,
                                                           .args = {"-c", request.command},
                                                           .working_dir = request.working_dir,
                                                           .env = {{"PATH", path}},
                                                           .stdin_mode = core::ChildInput::Null,
                                                           .mark_with_descriptor = true,
                                                           .contain_tree = true});
        if (!child) {
            queue_.push(msg::Line{id, "无法启动终端进程: " + child.error().message(),
                                  TerminalLineKind::Stderr});
            queue_.push(msg::Exited{id, -1});
            --live_;
            co_return;
        }
        forget_ended_trees();
        auto command = std::make_shared<RunningCommand>(RunningCommand{id, std::move(*child)});
        running_[id] = command;
        queue_.push(msg::Started{id, static_cast<uint32_t>(command->child.pid())});
        asio::co_spawn(io_, read_lines(command, TerminalLineKind::Stdout), asio::detached);
        asio::co_spawn(io_, read_lines(command, TerminalLineKind::Stderr), asio::detached);

        boost::system::error_code ec;
        core::ChildExit exit =
            co_await command->child.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        command->reaped = true;
        if (command->kill_requested) {
            queue_.push(msg::Killed{id});
        } else {
            queue_.push(msg::Exited{id, exit.code});
        }
        forget_if_done(*command);
    }

    // A command whose shell was reaped and whose output ended no longer
    // counts as running. What it may have left running with its output
    // elsewhere is still ended by a kill of its id or by the runner's end:
    // a contained command is kept until its supervisor ended, an
    // uncontained one leaves its tree behind.
    void forget_if_done(RunningCommand& command) {
        if (!command.reaped || command.open_streams > 0) return;
        auto it = running_.find(command.id);
        if (it == running_.end()) return;
        std::shared_ptr<RunningCommand> kept = std::move(it->second);
        running_.erase(it);
        --live_;
        if (!kept->child.contained()) {
            left_behind_[kept->id] = kept->child.tree();
            return;
        }
        finished_[kept->id] = kept;
        kept->child.async_wait_all([this, id = kept->id](boost::system::error_code ec) {
            if (!ec) finished_.erase(id);
        });
    }

    // Drops the trees left behind that have no live member any more, so
    // their list stays short.
    void forget_ended_trees() {
        if (left_behind_.empty()) return;
        std::vector<core::ProcessEntry> table = core::list_processes();
        std::erase_if(left_behind_, [&](const auto& item) {
            return core::process_tree_members(table, item.second, ::getpid(),
                                              core::read_process_marker)
                .empty();
        });
    }

    asio::awaitable<void> read_lines(std::shared_ptr<RunningCommand> command,
                                     TerminalLineKind kind) {
        auto& pipe = kind == TerminalLineKind::Stdout ? command->child.stdout_pipe()
                                                      : command->child.stderr_pipe();
        core::LineSplitter splitter({.max_line_bytes = options_.max_line_bytes});
        std::vector<char> buffer(std::max<size_t>(options_.read_chunk_bytes, 1));
        std::vector<msg::Line> batch;
        const CommandId id = command->id;
        const int fd = pipe.native_handle();
        const int flags = ::fcntl(fd, F_GETFL);
        const bool non_blocking = flags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != -1;
        while (true) {
            boost::system::error_code ec;
            size_t n = co_await pipe.async_read_some(asio::buffer(buffer),
                                                     asio::redirect_error(asio::use_awaitable, ec));
            if (!ec && non_blocking) n += read_ready(fd, std::span(buffer).subspan(n), ec);
            if (n > 0) {
                std::string_view data = skip_flood(std::string_view(buffer.data(), n), splitter);
                splitter.feed(data, [&](std::string&& line) {
                    batch.push_back(msg::Line{id, std::move(line), kind});
                });
                queue_.push_lines(std::move(batch));
                batch.clear();
            }
            if (ec) break;  // end of output, or a read error: stop quietly
        }
        if (auto rest = splitter.finish()) queue_.push(msg::Line{id, std::move(*rest), kind});
        --command->open_streams;
        forget_if_done(*command);
    }

    // Reads what the non-blocking descriptor `fd` holds now into `space`
    // without waiting, so that a fast writer's output is split once per
    // buffer rather than once per pipe's worth. Returns the bytes read; the
    // end of the output or an error goes to `ec`.
    static size_t read_ready(int fd, std::span<char> space, boost::system::error_code& ec) {
        size_t total = 0;
        while (total < space.size()) {
            const ssize_t n = ::read(fd, space.data() + total, space.size() - total);
            if (n > 0) {
                total += static_cast<size_t>(n);
            } else if (n == 0) {
                ec = asio::error::eof;
                break;
            } else if (errno != EINTR) {
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    ec = boost::system::error_code(errno, boost::system::system_category());
                }
                break;
            }
        }
        return total;
    }

    // A chunk holding more complete lines than the queue keeps: the older
    // ones would be dropped at once, so they are counted instead of decoded
    // (a flood of tiny lines then costs a count, not an allocation each).
    // Returns the part of `data` still to split.
    std::string_view skip_flood(std::string_view data, core::LineSplitter& splitter) {
        size_t newlines = static_cast<size_t>(std::count(data.begin(), data.end(), '\n'));
        // A little slack over the limit: keeping more is always exact.
        const size_t keep = queue_.line_limit() + 64;
        if (newlines <= keep) return data;
        // Keep the text after the (keep + 1)-th line feed from the end.
        size_t end = data.size();
        for (size_t k = 0; k <= keep; ++k) end = data.rfind('\n', end - 1);
        splitter.reset();
        queue_.push(msg::LinesDropped{newlines - keep});
        return data.substr(end + 1);
    }

    CommandRunnerOptions options_;
    TerminalQueue queue_;
    asio::io_context io_{1};
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    // Commands whose shell has not been reaped or whose output has not
    // ended; runner thread only.
    std::map<CommandId, std::shared_ptr<RunningCommand>> running_;
    // Trees of forgotten commands that may still have members; runner
    // thread only.
    std::map<CommandId, core::ProcessTree> left_behind_;
    // Contained commands that ended and whose supervisor still holds what
    // they left running; runner thread only.
    std::map<CommandId, std::shared_ptr<RunningCommand>> finished_;
    std::atomic<CommandId> last_id_{0};
    // Commands started and not yet forgotten (any thread reads it).
    std::atomic<size_t> live_{0};
    std::thread thread_;  // last: starts once everything above exists
};

CommandRunner::CommandRunner(CommandRunnerOptions options)
    : impl_(std::make_unique<Impl>(options)) {}

CommandRunner::~CommandRunner() = default;

CommandId CommandRunner::start(CommandSpec request) {
    return impl_->start(std::move(request));
}

void CommandRunner::kill(CommandId id) {
    impl_->kill(id);
}

TerminalQueue& CommandRunner::queue() {
    return impl_->queue();
}

bool CommandRunner::idle() const {
    return impl_->idle();
}

}  // namespace ombrix::terminal
