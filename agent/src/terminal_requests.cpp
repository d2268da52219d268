/*
 * Runs shell commands on behalf of the agent and answers its JSON-RPC requests to create, read,
 * wait for, kill and release them. A create request starts a shell, then two coroutines copy its
 * stdout and stderr into one bounded buffer while a third waits for its end. That third one
 * publishes the exit and answers the waits held for it, so the other requests treat a terminal as
 * running until then. The coroutines share ownership of the terminal, which lets it outlive its
 * entry in the host's map.
 */
#include "terminal_requests.hpp"

#include "connection_processes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>

#include "json_access.hpp"
#include "loop_primitives.hpp"
#include "ombrix/agent/fs_requests.hpp"
#include "ombrix/agent/protocol.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::agent {

namespace {

// How long the exit of a shell waits for its output streams to end (they end
// at once unless a background job holds them open).
constexpr std::chrono::seconds kOutputDrainBound{1};

// Appended after an empty line, once the output is complete, when a command
// outlived the life limit.
constexpr std::string_view kTimeoutNotice =
    "[ombrix] Terminal process killed: 30s timeout exceeded";

// Create needs no existing terminal and Release accepts an unknown id; the other three are
// answered with an error when the id is not in the map.
enum class TerminalOperation { Create, Output, WaitForExit, Kill, Release };

// Each operation is accepted under two spellings, matched exactly. An empty result makes
// `handle_terminal_request` decline the message instead of answering it with an error.
std::optional<TerminalOperation> terminal_operation(std::string_view method) {
    if (method == "terminal/create" || method == "create_terminal")
        return TerminalOperation::Create;
    if (method == "terminal/output" || method == "terminal_output")
        return TerminalOperation::Output;
    if (method == "terminal/wait_for_exit" || method == "wait_for_terminal_exit") {
        return TerminalOperation::WaitForExit;
    }
    if (method == "terminal/kill" || method == "kill_terminal") return TerminalOperation::Kill;
    if (method == "terminal/release" || method == "release_terminal") {
        return TerminalOperation::Release;
    }
    return std::nullopt;
}

// Signals are matched by macro because their numbers differ between platforms: SIGBUS is 7 on
// Linux and 10 on macOS. A signal outside the list keeps its number, so 64 gives "SIG64".
std::string signal_name(int signal) {
    switch (signal) {
        case SIGKILL:
            return "SIGKILL";
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGABRT:
            return "SIGABRT";
        case SIGSEGV:
            return "SIGSEGV";
        case SIGPIPE:
            return "SIGPIPE";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGALRM:
            return "SIGALRM";
        case SIGUSR1:
            return "SIGUSR1";
        case SIGUSR2:
            return "SIGUSR2";
        default:
            return fmt::format("SIG{}", signal);
    }
}

// The order of the checks decides the result. A timeout comes first, because the limit ends the
// shell with a kill and would otherwise be reported as a plain signal; it gives 124, the code the
// `timeout` tool uses.
TerminalExit exit_of(const ManagedTerminal& terminal, const core::ChildExit& child_exit) {
    if (terminal.timed_out) return {.exit_code = 124, .signal = std::nullopt, .legacy_code = 124};
    if (child_exit.code) {
        return {
            .exit_code = *child_exit.code, .signal = std::nullopt, .legacy_code = *child_exit.code};
    }
    if (child_exit.signal) {
        // The legacy code has no room for a signal name, so it only separates a requested kill
        // from the rest: SIGKILL after a kill request gives -9, a SIGSEGV gives -1.
        bool on_request = terminal.kill_requested && *child_exit.signal == SIGKILL;
        return {.exit_code = std::nullopt,
                .signal = signal_name(*child_exit.signal),
                .legacy_code = on_request ? -9 : -1};
    }
    return {};
}

// Both keys are present in every result, null where there is no value. A terminal that has not
// ended therefore gives null for both, which is how a wait that ran out of time is answered.
core::Json exit_status_json(const std::optional<TerminalExit>& exit) {
    core::Json status = core::Json::object();
    status["exitCode"] = exit && exit->exit_code ? core::Json(*exit->exit_code) : core::Json();
    status["signal"] = exit && exit->signal ? core::Json(*exit->signal) : core::Json();
    return status;
}

void answer_waits(TerminalHost& host, ManagedTerminal& terminal) {
    // The list is emptied before the first reply goes out, so nothing that `reply_later` does can
    // change it under the loop.
    auto waits = std::move(terminal.waits);
    terminal.waits.clear();
    for (auto& wait : waits) {
        // Cancelling makes the timer's handler in `hold_wait` return on its error code instead of
        // sending an answer of its own.
        wait.timer->cancel();
        if (host.reply_later) {
            host.reply_later(json_rpc_result(wait.request_id, exit_status_json(terminal.exit)));
        }
    }
}

// Reads one stream of a terminal into its output, line by line, as bytes.
asio::awaitable<void> read_stream(std::shared_ptr<ManagedTerminal> terminal,
                                  asio::readable_pipe& pipe) {
    std::array<char, 8192> chunk;
    // Holds the unfinished line between reads, since a chunk may end anywhere, even between '\r'
    // and '\n'. The '\r' is therefore removed only once the newline has arrived.
    std::string pending;
    while (true) {
        auto [ec, n] =
            co_await pipe.async_read_some(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
        // Bytes delivered together with an error are still processed; the error is looked at only
        // after them, at the end of the loop.
        std::string_view bytes(chunk.data(), n);
        while (!bytes.empty()) {
            size_t newline = bytes.find('\n');
            if (newline == std::string_view::npos) {
                pending.append(bytes);
                break;
            }
            pending.append(bytes.substr(0, newline));
            if (!pending.empty() && pending.back() == '\r') pending.pop_back();
            terminal->output.append_line(pending);
            pending.clear();
            bytes.remove_prefix(newline + 1);
        }
        // A line longer than the whole output limit cannot be kept anyway.
        if (pending.size() > terminal->output.limit) {
            terminal->output.append_line(pending);
            pending.clear();
        }
        if (ec) break;
    }
    // The last line may lack a newline. Output that did end with one leaves nothing here, so no
    // extra empty line is added.
    if (!pending.empty()) terminal->output.append_line(pending);
    // The last reader to finish wakes `wait_for_shell` from its bounded wait. If the shell has not
    // been reaped yet, the zero count tells it later that there is nothing to wait for.
    if (--terminal->open_streams == 0) terminal->streams_closed.cancel();
}

// Records how the shell ended and answers the waits held for it.
asio::awaitable<void> wait_for_shell(TerminalHost& host,
                                     std::shared_ptr<ManagedTerminal> terminal) {
    auto [ec, child_exit] =
        co_await terminal->child.async_wait(asio::as_tuple(asio::use_awaitable));
    (void)ec;
    // Reaped before the life limit: the command ended by itself, whatever
    // the drain below takes.
    terminal->shell_ended = true;
    // An expiry already queued can no longer be cancelled; its handler then finds `shell_ended`
    // set and leaves the terminal alone.
    terminal->life_timer.cancel();
    // What the shell wrote before it ended is still in the pipes: the exit
    // is reported once the output holds it, so an agent that asks for the
    // output after the exit gets all of it. A background job that keeps the
    // pipes open does not hold the exit longer than the bound.
    if (terminal->open_streams > 0) {
        // For `sleep 100 &` the shell ends at once but the job keeps the pipes open, so the exit
        // is published after one second. The readers go on and still append what the job writes
        // later.
        terminal->streams_closed.expires_after(kOutputDrainBound);
        (void)co_await terminal->streams_closed.async_wait(asio::as_tuple(asio::use_awaitable));
    }
    // The notice follows everything the command wrote, also what was still
    // in the pipes when the limit killed it.
    if (terminal->timed_out) {
        terminal->output.append_line("");
        terminal->output.append_line(kTimeoutNotice);
    }
    // Set only after the drain and the notice: once `exit` has a value, `hold_wait` answers at
    // once and `output_of` reports the end.
    terminal->exit = exit_of(*terminal, child_exit);
    answer_waits(host, *terminal);
}

// The command goes in as it is, so shell syntax in it works, while each argument is quoted to stay
// one word: `ls` with "a b" becomes `ls 'a b'`. Arguments that are not strings are skipped.
std::string command_line(const std::string& command, const core::Json* args) {
    std::string line = command;
    if (args && args->is_array()) {
        for (const core::Json& arg : *args) {
            if (!arg.is_string()) continue;
            line.push_back(' ');
            line += shell_quote(arg.get<std::string>());
        }
    }
    return line;
}

core::Json not_found(const core::Json& id, std::string_view terminal_id) {
    return json_rpc_error(id, static_cast<int>(HostErrorCode::TerminalNotFound),
                          fmt::format("未找到 terminalId: {}", terminal_id));
}

// Returns the reply at once, without waiting for the command. A refused directory returns before a
// terminal number is taken or a process started; a failed start has already used up its number.
core::Json create_terminal(TerminalHost& host, const core::Json& id, const core::Json& params) {
    std::string command = [&] {
        // A `command` that is present but not a string counts as empty; `cmd` is read only when
        // `command` is absent.
        if (const core::Json* found = member(params, "command")) {
            return found->is_string() ? found->get<std::string>() : std::string();
        }
        return string_member(params, "cmd").value_or("");
    }();
    fs::path cwd = host.root;
    if (auto requested = string_member(params, "cwd");
        requested && !core::trim(*requested).empty()) {
        auto resolved = resolve_vault_scoped_path(host.root, *requested);
        if (!resolved) {
            return json_rpc_error(id, static_cast<int>(HostErrorCode::PathRefused),
                                  resolved.error());
        }
        cwd = *resolved;
    }
    std::string terminal_id = fmt::format("term_{}", host.next_terminal_number);
    ++host.next_terminal_number;

    core::ChildOptions options{.program = core::user_shell(),
                               .args = {},
                               .working_dir = cwd,
                               .env = {{"PATH", core::enriched_path()}},
                               .stdin_mode = core::ChildInput::Null,
                               .stdout_mode = core::ChildOutput::Pipe,
                               .stderr_mode = core::ChildOutput::Pipe,
                               .end_with_parent = true,
                               .mark_with_descriptor = true,
                               .contain_tree = true};
    if (core::trim(command).empty()) {
        options.args = {"-l"};
    } else {
        options.args = {"-c", command_line(command, member(params, "args"))};
    }
    if (const core::Json* env = member(params, "env"); env && env->is_array()) {
        for (const core::Json& entry : *env) {
            auto name = string_member(entry, "name");
            auto value = string_member(entry, "value");
            // An environment entry has the form NAME=value and ends at a zero byte, so a name that
            // is empty or holds '=' or a zero byte cannot be expressed and is skipped.
            if (!name || !value || name->empty() || name->find('=') != std::string::npos ||
                name->find('\0') != std::string::npos) {
                continue;
            }
            // Removing the earlier pair keeps names unique: the last duplicate wins, and a PATH
            // sent by the agent replaces the enriched one.
            std::erase_if(options.env, [&](const auto& pair) { return pair.first == *name; });
            options.env.emplace_back(*name, *value);
        }
    }
    size_t limit = host.options.terminal_output_limit;
    // The agent may ask for less output than the connection keeps, never
    // for more: its number would otherwise decide how much memory it holds.
    if (auto requested = non_negative_member(params, "outputByteLimit")) {
        // With a host limit of 1000, a request for 200 gives 200 and a request for 5000 stays at
        // 1000.
        limit = std::min<uint64_t>(limit, *requested);
    }

    auto child = core::ChildProcess::start(host.executor, options);
    if (!child) {
        std::string reason = child.error().causes().empty() ? child.error().message()
                                                            : child.error().causes().back();
        return json_rpc_error(id, static_cast<int>(HostErrorCode::TerminalNotFound),
                              fmt::format("启动终端进程失败: {}", reason));
    }
    if (host.processes) host.processes->add(child->shared_tree());
    // The child moves into its final place before the readers start, because they take references
    // to its pipes. The shared pointer handed to each coroutine keeps those references valid after
    // a release.
    auto terminal = std::make_shared<ManagedTerminal>(std::move(*child), limit, host.executor);
    asio::co_spawn(host.executor, read_stream(terminal, terminal->child.stdout_pipe()),
                   asio::detached);
    asio::co_spawn(host.executor, read_stream(terminal, terminal->child.stderr_pipe()),
                   asio::detached);
    asio::co_spawn(host.executor, wait_for_shell(host, terminal), asio::detached);
    terminal->life_timer.expires_after(host.options.terminal_life_limit);
    // The terminal owns this timer, so the handler holds it weakly; a strong pointer would keep a
    // released terminal alive until the limit.
    terminal->life_timer.async_wait([weak = std::weak_ptr(terminal)](boost::system::error_code ec) {
        auto alive = weak.lock();
        if (ec || !alive || alive->shell_ended) return;
        // Set before the kill, so that `exit_of` reports 124 and the notice is appended when the
        // shell is reaped.
        alive->timed_out = true;
        alive->child.kill_tree();
    });
    if (auto old = host.terminals.find(terminal_id); old != host.terminals.end()) {
        old->second->kill_requested = true;
        old->second->child.kill_tree();
    }
    host.terminals[terminal_id] = terminal;
    core::Json result = core::Json::object();
    result["terminalId"] = terminal_id;
    return json_rpc_result(id, std::move(result));
}

// The buffer holds raw bytes, which need not be valid UTF-8, so they are converted for each reply.
// While the command runs, `exitStatus` is left out and `exitCode` is null.
core::Json output_of(const core::Json& id, const ManagedTerminal& terminal) {
    core::Json result = core::Json::object();
    result["output"] = core::to_valid_utf8(terminal.output.bytes);
    result["truncated"] = terminal.output.truncated;
    if (terminal.exit) result["exitStatus"] = exit_status_json(terminal.exit);
    result["exitCode"] = terminal.exit ? core::Json(terminal.exit->legacy_code) : core::Json();
    return json_rpc_result(id, std::move(result));
}

// Answers at once if the exit is known. Otherwise it stores the request and returns nothing; the
// reply then comes through `reply_later`, from `answer_waits` or from the timer below.
std::optional<core::Json> hold_wait(TerminalHost& host, const core::Json& id,
                                    const std::shared_ptr<ManagedTerminal>& terminal) {
    if (terminal->exit) return json_rpc_result(id, exit_status_json(terminal->exit));
    auto timer = std::make_shared<asio::steady_timer>(host.executor);
    timer->expires_after(host.options.wait_for_exit_limit);
    terminal->waits.push_back({.request_id = id, .timer = timer});
    // The handler captures its own timer, both to keep it alive and to find its entry by pointer,
    // as several waits may be held for one terminal.
    timer->async_wait([&host, weak = std::weak_ptr(terminal), timer,
                       request_id = id](boost::system::error_code ec) {
        auto alive = weak.lock();
        if (ec || !alive) return;
        // Still running at the limit: answer with what is known (no exit yet).
        std::erase_if(alive->waits, [&](const auto& wait) { return wait.timer == timer; });
        if (host.reply_later) {
            host.reply_later(json_rpc_result(request_id, exit_status_json(alive->exit)));
        }
    });
    return std::nullopt;
}

}  // namespace

// Keeps the newest bytes. With a limit of 8 and "abcd\n" stored, adding "efgh" makes 10 bytes, so
// the first 2 go and "cd\nefgh\n" remains. The cut moves forward to a character boundary, which
// can leave slightly less than the limit.
void TerminalOutput::append_line(std::string_view line) {
    bytes.append(line);
    bytes.push_back('\n');
    if (bytes.size() <= limit) return;
    size_t drop = bytes.size() - limit;
    while (drop < bytes.size() && !core::is_char_boundary(bytes, drop)) ++drop;
    bytes.erase(0, drop);
    truncated = true;
}

// Nothing is special to the shell inside single quotes except the quote itself, which is written
// by closing, adding an escaped quote and reopening: it's becomes 'it'\''s'. An empty argument
// becomes '' and so stays an argument.
std::string shell_quote(std::string_view argument) {
    std::string out = "'";
    for (char c : argument) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\'');
    return out;
}

void TerminalHost::shut_down() {
    for (auto& [id, terminal] : terminals) {
        terminal->kill_requested = true;
        terminal->child.kill_tree();
        terminal->life_timer.cancel();
        boost::system::error_code ignored;
        // Closing the pipes ends the pending reads, so the readers finish even if some process
        // still holds the other ends open.
        terminal->child.stdout_pipe().close(ignored);
        terminal->child.stderr_pipe().close(ignored);
        for (auto& wait : terminal->waits) wait.timer->cancel();
        terminal->waits.clear();
    }
    terminals.clear();
    // Held waits are dropped unanswered, and coroutines that finish after this point find no
    // callback to reply through.
    reply_later = nullptr;
}

// There are three outcomes: no value means the message is not a terminal request or has no id, an
// answer with a reply is to be sent now, and an answer without one means that the wait is held.
std::optional<TerminalAnswer> handle_terminal_request(TerminalHost& host,
                                                      const core::Json& message) {
    auto method = string_member(message, "method");
    if (!method) return std::nullopt;
    auto operation = terminal_operation(*method);
    const core::Json* id = member(message, "id");
    if (!operation || !id) return std::nullopt;
    const core::Json& params = params_of(message);
    if (*operation == TerminalOperation::Create) {
        return TerminalAnswer{create_terminal(host, *id, params)};
    }
    std::string terminal_id = string_member(params, "terminalId").value_or("");
    auto found = host.terminals.find(terminal_id);
    if (*operation == TerminalOperation::Release) {
        if (found != host.terminals.end()) {
            // Copied before the erase, which destroys the map's own pointer. Waits already held
            // stay with the terminal and are answered once its shell is reaped.
            auto terminal = found->second;
            host.terminals.erase(found);
            terminal->kill_requested = true;
            terminal->child.kill_tree();
        }
        // An unknown id gets the same success, so releasing a terminal twice is harmless.
        return TerminalAnswer{json_rpc_result(*id, core::Json::object())};
    }
    if (found == host.terminals.end()) return TerminalAnswer{not_found(*id, terminal_id)};
    const auto& terminal = found->second;
    switch (*operation) {
        case TerminalOperation::Output:
            return TerminalAnswer{output_of(*id, *terminal)};
        case TerminalOperation::WaitForExit:
            return TerminalAnswer{hold_wait(host, *id, terminal)};
        case TerminalOperation::Kill:
            // The terminal stays in the map after a kill, so its output and exit can still be
            // requested. A repeated kill, or one after the exit, does nothing and also succeeds.
            if (!terminal->exit && !terminal->kill_requested) {
                terminal->kill_requested = true;
                terminal->child.kill_tree();
            }
            return TerminalAnswer{json_rpc_result(*id, core::Json::object())};
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace ombrix::agent
