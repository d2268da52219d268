// The connection's session loop.
//
// Sections: plumbing (events, writes, the wait), the agent's output and
// error readers, start, handshake phase, session phase, agent requests,
// shared steps, end.

#include "session.hpp"

#include <fcntl.h>
#include <fmt/format.h>

#include <array>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include "json_access.hpp"
#include "ombrix/agent/fs_requests.hpp"
#include "ombrix/agent/protocol.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::agent {

namespace {

// The agent's variables: the enriched PATH, then the config's own (a later
// entry replaces an earlier one of the same name).
std::vector<std::pair<std::string, std::string>> agent_environment(const AcpConfig& config) {
    // The enriched PATH goes in first, so it is the default that an entry in the config can
    // displace.
    std::vector<std::pair<std::string, std::string>> env = {{"PATH", core::enriched_path()}};
    for (const auto& [name, value] : config.env) {
        // Removing before appending keeps one entry per name. With the config entries A=1,
        // PATH=/x, A=2 the list goes from the enriched PATH to PATH and A=1, then A=1 and PATH=/x,
        // and ends as PATH=/x and A=2.
        std::erase_if(env, [&](const auto& entry) { return entry.first == name; });
        env.emplace_back(name, value);
    }
    return env;
}

constexpr size_t kReadChunk = 8192;
// What is kept of the agent's error output for the report of its exit.
constexpr size_t kStderrLines = 20;
constexpr size_t kStderrLineBytes = 1000;

std::string first_cause(const core::Error& error) {
    // Takes the last entry of the list of causes. The empty check must come first, because
    // `back()` on an empty list is undefined; the error's own message stands in then.
    return error.causes().empty() ? error.message() : error.causes().back();
}

// Pipes of 1 MiB (the unprivileged maximum) let a large answer or a burst
// of streamed output pass in one go instead of 64 KiB turns of both
// processes. Best effort: the default size still works.
void widen_pipe(int fd) {
    // A pipe that is not open gives a negative descriptor and is skipped. 1 << 20 is 1048576
    // bytes, and the result is dropped because a refusal leaves the pipe as it was.
    if (fd >= 0) (void)::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

bool is_login_required(const core::Json& error) {
    // The integer test comes before `get`, so a code sent as a string or a fraction counts as no
    // match and is never converted.
    const core::Json* code = member(error, "code");
    return code && code->is_number_integer() && code->get<int64_t>() == -32000;
}

}  // namespace

// ==== plumbing ============================================================

Session::Session(ConnectionBundle& bundle, asio::io_context& io)
    : bundle_(bundle),
      io_(io),
      wake_(io.get_executor()),
      slot_free_(io.get_executor()),
      coin_(std::random_device{}()),
      exit_seen_(io.get_executor()),
      login_timer_(io.get_executor()) {
    // Terminals run on the loop's own executor and share the connection's working directory,
    // options and process registry. `reply_later` is set in `run`, since it needs a writer.
    terminals_.executor = io.get_executor();
    terminals_.root = bundle.config.cwd;
    terminals_.options = bundle.options;
    terminals_.processes = bundle.processes;
}

void Session::post(AcpEvent event) {
    bundle_.events->post(std::move(event));
}

void Session::post_state(AcpConnectionState state) {
    post({AcpEvent::State{std::move(state)}});
}

// Posts the reason before ending the phase. It stops nothing by itself: `run` leaves its loop at
// the next check of `phase_`, so a handler that calls this should return without further protocol
// steps.
void Session::fail(std::string message) {
    post_state({AcpConnectionState::Failed{std::move(message)}});
    phase_ = Phase::Ended;
}

// The ids are noted before the list is moved into the event. `authenticate` looks them up later to
// decide whether a key may be sent along, so a method offered here without being noted would lose
// its key.
void Session::post_auth_methods(std::vector<AcpAuthMethod> methods) {
    for (const auto& method : methods) {
        if (method.api_key) api_key_methods_.insert(method.id);
    }
    post({AcpEvent::AuthMethods{std::move(methods)}});
}

// Needs `writer_`, which `run` creates once the agent's stdin is known to be open. The result is
// an error code, so a caller that tests it as a condition is testing for failure.
asio::awaitable<boost::system::error_code> Session::write(const core::Json& message) {
    co_return co_await writer_->write(message);
}

asio::awaitable<boost::system::error_code> Session::request(uint64_t id, std::string_view method,
                                                            core::Json params) {
    co_return co_await write(json_rpc_request(id, method, std::move(params)));
}

// Called on the loop's thread for every command the window queues and when
// it closes its end. A closed end kills the agent at once, so a write stuck
// on an agent that stopped reading fails and the loop sees the disconnect.
void Session::on_command_signal() {
    wake_.notify();
    // A signal posted before `finish` can still run after it, and one may come when there is no
    // agent; both are skipped here.
    if (phase_ != Phase::Ended && agent_ && bundle_.commands->sender_closed()) {
        agent_->kill_tree();
    }
}

// Picks what the loop handles next. When a command and a line are both ready, one random bit
// decides: even takes the line, odd takes the command and leaves the line in its slot for a later
// call. Neither a stream of output nor a run of commands can therefore starve the other. With just
// one of them ready there is no toss.
asio::awaitable<Session::Item> Session::next_item() {
    while (true) {
        bool has_command = bundle_.commands->has_items();
        bool has_line = line_slot_.has_value();
        bool take_line = has_line && (!has_command || (coin_() & 1) == 0);
        if (take_line) {
            Item item = std::move(*line_slot_);
            line_slot_.reset();
            // The slot is emptied before the reader is woken, because `taken` checks the slot
            // again and would otherwise go back to waiting.
            slot_free_.notify();
            co_return item;
        }
        if (has_command) {
            if (auto command = bundle_.commands->try_pop()) co_return Item{std::move(*command)};
        }
        // Reached with no line and no command at hand. `finished` also requires an empty queue, so
        // commands sent just before the window closed its end are still delivered ahead of
        // CommandsClosed.
        if (bundle_.commands->finished()) co_return Item{CommandsClosed{}};
        // A wake does not say what happened. Every source is looked at again from the top, so a
        // wake with nothing behind it does no harm.
        co_await wake_.wait();
    }
}

// Hands one reader result to the loop; the reader then waits in `taken`
// until the loop took it, so nothing is read ahead of what the loop handles.
// (Two steps: a braced temporary inside a co_await is miscompiled by GCC 12.)
void Session::offer(Item item) {
    // The slot holds a single item and is overwritten without a check, so the reader has to await
    // `taken` between two offers or the first item would be lost. After the end an item is
    // dropped, as nobody would take it.
    if (phase_ == Phase::Ended) return;
    line_slot_ = std::move(item);
    wake_.notify();
}

// Returns when the loop has emptied the slot or the session has ended. In the second case the slot
// may still be full; `finish` wakes this wait so the reader can leave.
asio::awaitable<void> Session::taken() {
    while (line_slot_ && phase_ != Phase::Ended) co_await slot_free_.wait();
}

// ==== the agent's output and error ========================================

// One line at a time, without its ending; a line that is not UTF-8 is a read
// failure. A line longer than the cap is dropped as it arrives (its bytes
// are never kept) and reported once.
asio::awaitable<void> Session::read_agent_output() {
    auto& pipe = agent_->stdout_pipe();
    const size_t cap = bundle_.options.max_line_bytes;
    std::string buffer;
    // Everything before `scanned` is known to hold no line feed, so a long line arriving in many
    // reads is searched once, not from its start each time. With "abc" buffered it is 3, and after
    // "d\n" arrives the search starts there and finds index 4. It must go back to 0 whenever the
    // front of the buffer is erased.
    size_t scanned = 0;
    bool dropping = false;  // inside a line over the cap
    // Bytes of the current oversized line already thrown away; the report adds what is still in
    // the buffer. It is reset after each report.
    size_t dropped = 0;
    std::array<char, kReadChunk> chunk;
    while (true) {
        size_t newline = buffer.find('\n', scanned);
        if (newline != std::string::npos) {
            // With a cap of 10, a line of exactly 10 bytes passes, a '\r' before the line feed
            // included. Suppose 12 bytes arrive without a line feed: they are dropped and
            // `dropped` is 12. Then "xyz\nnext" arrives: the line feed is at 3, so 15 bytes are
            // reported and "next" stays in the buffer as the start of the following line.
            if (dropping || newline > cap) {
                // The end of a line over the cap: report it and go on after it.
                dropped += newline;
                buffer.erase(0, newline + 1);
                scanned = 0;
                dropping = false;
                offer(LineTooLong{dropped});
                co_await taken();
                dropped = 0;
                if (phase_ == Phase::Ended) co_return;
                continue;
            }
            size_t end = newline;
            // Strips one carriage return, so "{}\r\n" gives "{}". The size test protects the index
            // when the line is empty; an empty line is still offered.
            if (end > 0 && buffer[end - 1] == '\r') --end;
            std::string line = buffer.substr(0, end);
            buffer.erase(0, newline + 1);
            scanned = 0;
            // The check is made on the whole line, not on each read, because a character may be
            // split between two reads. Splitting at line feeds is sound first, as that byte never
            // occurs inside a longer UTF-8 sequence.
            if (!core::is_valid_utf8(line)) {
                offer(ReadFailed{"stream did not contain valid UTF-8"});
                co_await taken();
                co_return;
            }
            offer(Line{std::move(line)});
            co_await taken();
            if (phase_ == Phase::Ended) co_return;
            continue;
        }
        if (dropping || buffer.size() > cap) {
            // No line feed yet: forget what came, keeping no memory for it.
            dropped += buffer.size();
            dropping = true;
            // Swapping with an empty string gives the memory back; `clear` would normally keep the
            // capacity the long line had grown to.
            std::string().swap(buffer);
        }
        // The buffer has just been searched to its end without a find, so the next search needs to
        // cover the new bytes alone.
        scanned = buffer.size();
        auto [ec, n] =
            co_await pipe.async_read_some(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
        // The error arrives as a value next to the byte count, so bytes that came with it are kept
        // before the error is looked at.
        buffer.append(chunk.data(), n);
        if (!ec) continue;
        // Besides a normal end of file, a read cut off by closing the pipe, as `finish` does,
        // counts as the end of the output and not as a read failure.
        if (ec == asio::error::eof || ec == asio::error::operation_aborted ||
            ec == asio::error::bad_descriptor) {
            // Output may end without a last line feed. The remainder is delivered as a line, or
            // reported if it is over the cap, and OutputEnded follows once the loop has taken it,
            // so the agent's last words are handled before its exit.
            if (dropping || buffer.size() > cap) {
                offer(LineTooLong{dropped + buffer.size()});
                co_await taken();
            } else if (!buffer.empty()) {
                if (!core::is_valid_utf8(buffer)) {
                    offer(ReadFailed{"stream did not contain valid UTF-8"});
                    co_await taken();
                    co_return;
                }
                offer(Line{std::move(buffer)});
                co_await taken();
            }
            offer(OutputEnded{});
            co_await taken();
        } else {
            offer(ReadFailed{ec.message()});
            co_await taken();
        }
        co_return;
    }
}

// Reads the agent's standard error as bytes, so it can never block on a
// full pipe, and keeps its last lines for the report of the agent's exit.
asio::awaitable<void> Session::drain_agent_stderr() {
    // `stderr_partial_` carries an unfinished line from one read to the next, and the finished
    // ones go to `stderr_tail_`. `exit_report` reads that tail and waits for `stderr_ended_`,
    // which is set here.
    auto& pipe = agent_->stderr_pipe();
    std::array<char, kReadChunk> chunk;
    while (true) {
        auto [ec, n] =
            co_await pipe.async_read_some(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
        std::string_view data(chunk.data(), n);
        while (!data.empty()) {
            size_t newline = data.find('\n');
            std::string_view piece = data.substr(0, newline);
            // Limits a line while it is collected. With 990 bytes held and a piece of 50, the
            // first 10 are added and the other 40 dropped; later pieces of the same line are
            // skipped until its line feed clears the partial.
            if (stderr_partial_.size() < kStderrLineBytes) {
                stderr_partial_.append(piece.substr(0, kStderrLineBytes - stderr_partial_.size()));
            }
            if (newline == std::string_view::npos) break;
            keep_stderr_line(stderr_partial_);
            stderr_partial_.clear();
            data.remove_prefix(newline + 1);
        }
        // Checked after the bytes are used, so data that came together with the error is not lost.
        if (ec) break;
    }
    if (!stderr_partial_.empty()) keep_stderr_line(stderr_partial_);
    stderr_partial_.clear();
    // Set after the last partial line is stored, since `exit_report` may build its text as soon as
    // it sees the flag.
    stderr_ended_ = true;
    exit_seen_.notify();
}

// Blank lines are left out so they do not use up places in the tail. The text is repaired to valid
// UTF-8 because the agent may write any bytes, and the cut at the byte limit can split a
// character.
void Session::keep_stderr_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (core::trim(line).empty()) return;
    stderr_tail_.push_back(core::to_valid_utf8(line));
    // The oldest line goes first: the 21st line kept pushes out the 1st.
    if (stderr_tail_.size() > kStderrLines) stderr_tail_.pop_front();
}

// Why the agent's output ended, once it had a moment to exit: "（退出代码 N）"
// or the signal, then its last error lines.
asio::awaitable<std::string> Session::exit_report() {
    bool waited_enough = false;
    asio::steady_timer limit(io_, bundle_.options.exit_report_wait);
    limit.async_wait([this, &waited_enough](boost::system::error_code ec) {
        // A cancelled wait arrives here with an error and must not count as time run out.
        if (ec) return;
        waited_enough = true;
        exit_seen_.notify();
    });
    // The wait for the exit runs as its own coroutine, because this one has to watch three things
    // through `exit_seen_`: the exit, the end of the error output and the time limit.
    if (!agent_->reaped()) {
        asio::co_spawn(
            io_,
            [this]() -> asio::awaitable<void> {
                (void)co_await agent_->async_wait(asio::as_tuple(asio::use_awaitable));
                exit_seen_.notify();
            },
            asio::detached);
    }
    while (!waited_enough && !(agent_->reaped() && stderr_ended_)) co_await exit_seen_.wait();
    limit.cancel();
    // Stays in place when neither an exit code nor a signal is known. For code 1 and a single kept
    // line "bad key" the report is "（退出代码 1）" followed by that line on a row of its own.
    std::string status = "仍在运行";
    if (const auto& exit = agent_->exit(); exit && exit->code) {
        status = fmt::format("退出代码 {}", *exit->code);
    } else if (exit && exit->signal) {
        status = fmt::format("被信号 {} 终止", *exit->signal);
    }
    std::string report = fmt::format("（{}）", status);
    for (const auto& line : stderr_tail_) report += "\n" + line;
    co_return report;
}

// For a connection that failed before its session: the agent's exit status
// once it ended (after the same wait as `exit_report`) and the last lines of
// its error output, where agents say why they cannot run; empty when it is
// still running and said nothing.
asio::awaitable<std::string> Session::start_failure_report() {
    std::string report = co_await exit_report();
    // With an exit the full report is used, status included. Without one the status would just say
    // that the agent still runs, so the error lines are returned alone.
    if (agent_->exit()) co_return report;
    std::string lines;
    for (const auto& line : stderr_tail_) lines += "\n" + line;
    co_return lines;
}

// A line that is not a protocol message: while a login is under way, an
// address in it is offered as a login link (agents that print their login
// page as plain text); otherwise it is skipped.
void Session::plain_text_line(std::string_view line) {
    bool logging_in = phase_ == Phase::Handshake || pending_auth_id_.has_value();
    if (!logging_in) return;
    auto link = plain_text_login_link(line);
    // The insert doubles as the test for a repeat: an address printed several times during this
    // session is offered once.
    if (!link || !offered_links_.insert(*link).second) return;
    // No request id goes with the link, since the agent printed it as text and expects no answer.
    post({AcpEvent::LoginLink{*link, std::nullopt}});
}

// ==== the login deadline ==================================================

// While the handshake or a login waits for the agent, a deadline runs; the
// user's own time to pick a login method does not count.
void Session::arm_login_deadline() {
    // Setting a new expiry cancels the earlier wait, but a handler that is already queued still
    // runs without an error. The number tells it apart: armed as 5 and then disarmed, the counter
    // is at 6, and the late handler returns.
    uint64_t generation = ++login_generation_;
    login_timer_.expires_after(bundle_.options.login_time_limit);
    login_timer_.async_wait([this, generation](boost::system::error_code ec) {
        if (ec || generation != login_generation_ || phase_ == Phase::Ended) return;
        login_timed_out();
    });
}

void Session::disarm_login_deadline() {
    // Raising the number covers a handler that is already queued, which `cancel` can no longer
    // stop.
    ++login_generation_;
    login_timer_.cancel();
}

void Session::login_timed_out() {
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(bundle_.options.login_time_limit).count();
    // In the handshake there is no session to fall back on, so a timeout ends the connection. In
    // the session phase below, the login alone is given up and the user may choose a method again.
    if (phase_ == Phase::Handshake) {
        fail(fmt::format(
            "登录超时: Agent 在 {} 秒内没有完成连接或登录，请检查 Agent 的登录方式后重试",
            seconds));
        wake_.notify();
        return;
    }
    if (!pending_auth_id_) return;
    // Forgetting the id means a late answer to this login is not taken for a current one and does
    // not start a new session.
    pending_auth_id_.reset();
    post({AcpEvent::Error{fmt::format("登录超时: Agent 在 {} 秒内没有完成登录，请重试", seconds)}});
    // There is no error from the agent to read methods from, so an empty object is passed, along
    // with the methods stored at initialize.
    login_required(core::Json::object());
}

// ==== start ===============================================================

asio::awaitable<void> Session::run() {
    const AcpConfig& config = bundle_.config;
    core::ChildOptions options{.program = config.program,
                               .args = config.args,
                               .working_dir = config.cwd,
                               .env = agent_environment(config),
                               .stdin_mode = core::ChildInput::Pipe,
                               .stdout_mode = core::ChildOutput::Pipe,
                               .stderr_mode = core::ChildOutput::Pipe,
                               .end_with_parent = true,
                               .contain_tree = true};
    auto child = core::ChildProcess::start(io_.get_executor(), options);
    if (!child) {
        fail(fmt::format("启动失败 ({}): {}", config.program, first_cause(child.error())));
        co_return;
    }
    // From here the session owns the process. This has to come before the readers and the writer
    // are set up, as they work on the pipes of this very object.
    agent_.emplace(std::move(*child));
    bundle_.processes->add(agent_->shared_tree());
    widen_pipe(agent_->stdin_pipe().native_handle());
    widen_pipe(agent_->stdout_pipe().native_handle());
    if (!agent_->stdin_pipe().is_open()) {
        post({AcpEvent::Error{"无法获取 Agent stdin"}});
        co_return;
    }
    if (!agent_->stdout_pipe().is_open()) {
        post({AcpEvent::Error{"无法获取 Agent stdout"}});
        co_return;
    }
    writer_.emplace(agent_->stdin_pipe());
    // Called for terminal requests whose answer is not ready at once. The callback is an ordinary
    // function and cannot await the write, so it starts a coroutine that takes the reply along.
    // Nothing is written once the session has ended.
    terminals_.reply_later = [this](core::Json reply) {
        asio::co_spawn(
            io_,
            [this, reply = std::move(reply)]() -> asio::awaitable<void> {
                if (phase_ != Phase::Ended) (void)co_await write(reply);
            },
            asio::detached);
    };
    // The queue calls the waker with its mutex held, perhaps on the window's thread, so it does no
    // more than post to the loop. Running `on_command_signal` directly would deadlock, because it
    // calls `sender_closed`, which takes the same mutex. Commands queued before this point need no
    // signal: `next_item` looks at the queue before it waits.
    bundle_.commands->set_waker([this] { asio::post(io_, [this] { on_command_signal(); }); });
    if (agent_->stderr_pipe().is_open()) {
        // Started before the first request is written, so an agent that prints a lot while
        // starting is not held up by a full error pipe.
        asio::co_spawn(io_, drain_agent_stderr(), asio::detached);
    }
    asio::co_spawn(io_, read_agent_output(), asio::detached);

    initialize_id_ = take_id();
    if (co_await request(initialize_id_, "initialize", initialize_params())) {
        // Most often the agent ended before reading anything: say why.
        std::string report = co_await exit_report();
        fail(agent_->exit() ? "Agent 进程提前退出" + report : std::string("发送 initialize 失败"));
        co_return;
    }
    // This deadline covers the whole handshake, initialize and session/new alike. It is stopped
    // when a login choice is needed or the session is open, and started afresh by an authenticate
    // command.
    arm_login_deadline();

    // Items are handled strictly one after another, each to its end, writes included. The handlers
    // can therefore change session state without locks, and a line behind a slow write waits in
    // the slot.
    while (phase_ != Phase::Ended) {
        Item item = co_await next_item();
        if (auto* command = std::get_if<AcpCommand>(&item)) {
            if (phase_ == Phase::Handshake) {
                co_await handshake_command(std::move(*command));
            } else {
                co_await session_command(std::move(*command));
            }
        } else if (std::holds_alternative<CommandsClosed>(item)) {
            phase_ = Phase::Ended;
        } else if (auto* line = std::get_if<Line>(&item)) {
            auto message = core::parse_json_strict(line->text);
            // A JSON value that is not an object, such as an array or a bare number, is treated
            // like plain text.
            if (!message || !message->is_object()) {
                plain_text_line(line->text);
                continue;
            }
            if (phase_ == Phase::Handshake) {
                co_await handshake_message(*message);
            } else {
                co_await session_message(*message);
            }
        } else if (auto* too_long = std::get_if<LineTooLong>(&item)) {
            post({AcpEvent::Error{
                fmt::format("Agent 发来的一条消息超过 {} MiB（已读 {} 字节），已丢弃；会话继续",
                            bundle_.options.max_line_bytes >> 20, too_long->bytes)}});
        } else if (std::holds_alternative<OutputEnded>(item)) {
            // `exit_report` suspends, and the timer could fire meanwhile and announce a login
            // timeout in place of the exit.
            disarm_login_deadline();
            std::string report = co_await exit_report();
            // An exit during the handshake is a failed connection. After it, the session did
            // exist, so the exit is shown as an error and the state becomes NotConnected.
            if (phase_ == Phase::Handshake) {
                fail("Agent 进程提前退出" + report);
            } else if (phase_ == Phase::Session) {
                post({AcpEvent::Error{"Agent 进程已退出" + report}});
                post_state({AcpConnectionState::NotConnected{}});
                phase_ = Phase::Ended;
            }
        } else if (auto* failed = std::get_if<ReadFailed>(&item)) {
            if (phase_ == Phase::Handshake) {
                std::string report = co_await start_failure_report();
                fail("Agent 进程提前退出" + report);
            } else {
                fail(fmt::format("读取失败: {}", failed->error));
            }
        }
    }
}

// ==== handshake phase =====================================================

asio::awaitable<void> Session::handshake_command(AcpCommand command) {
    // A fresh id replaces the one of an earlier attempt, so an answer to that attempt no longer
    // matches and is ignored. The deadline starts again here because `login_required` stopped it
    // while the user was choosing.
    if (auto* auth = std::get_if<AcpCommand::Authenticate>(&command.value)) {
        handshake_auth_id_ = take_id();
        post_state({AcpConnectionState::Connecting{}});
        arm_login_deadline();
        co_await authenticate(*auth, handshake_auth_id_);
        // A cleared id is how `authenticate` tells that its write failed. It posts no error of its
        // own in this phase, so the failure is reported here.
        if (!handshake_auth_id_) fail("发送 authenticate 请求失败");
    } else if (std::holds_alternative<AcpCommand::Disconnect>(command.value)) {
        phase_ = Phase::Ended;
    } else if (auto* reply = std::get_if<AcpCommand::ElicitationReply>(&command.value)) {
        co_await elicitation_reply(*reply);
    }
    // Anything else needs a session and is dropped.
}

asio::awaitable<void> Session::handshake_message(const core::Json& message) {
    // Comes before the answer check because it is a request from the agent, which a login may need
    // before initialize or authenticate is answered.
    if (auto link = read_elicitation_request(message)) {
        co_await elicitation(*link);
        co_return;
    }
    auto id = answer_id(message);
    if (!id) co_return;
    const core::Json* error = member(message, "error");
    // The flag makes a repeated answer to initialize harmless: it matches nothing further down and
    // is dropped.
    if (*id == initialize_id_ && !initialize_done_) {
        if (error) {
            std::string text = auth_error_text(*error);
            std::string report = co_await start_failure_report();
            fail(fmt::format("initialize 错误: {}{}", text, report));
            co_return;
        }
        initialize_done_ = true;
        if (const core::Json* result = member(message, "result")) {
            // Stored, not shown: the window gets the methods when `login_required` runs. The ids
            // that take a key are noted already, so that `authenticate` knows them even if the
            // list is never posted.
            auth_methods_ = parse_auth_methods(*result);
            for (const auto& method : auth_methods_) {
                if (method.api_key) api_key_methods_.insert(method.id);
            }
        }
        if (bundle_.config.login_method) {
            // Restarted for an environment login: the agent is told which
            // method to use (it reads the credential from its environment);
            // the session follows the answer.
            handshake_auth_id_ = take_id();
            AcpCommand::Authenticate login;
            login.method_id = *bundle_.config.login_method;
            co_await authenticate(login, handshake_auth_id_);
            if (!handshake_auth_id_) fail("发送 authenticate 请求失败");
            co_return;
        }
        // The session is requested without logging in first. An agent that needs a login answers
        // with code -32000, and that answer leads to the choice of a method.
        handshake_new_session_id_ = take_id();
        if (co_await request(*handshake_new_session_id_, "session/new",
                             new_session_params(bundle_.config.cwd))) {
            fail("创建 session/new 失败");
        }
        co_return;
    }
    // Before initialize is answered no other request can be waiting for an answer.
    if (!initialize_done_) co_return;
    if (handshake_auth_id_ && *id == *handshake_auth_id_) {
        handshake_auth_id_.reset();
        if (!error) {
            if (const core::Json* result = member(message, "result")) {
                if (auto link = auth_result_link(*result); link && http_link(*link)) {
                    post({AcpEvent::LoginLink{*http_link(*link), std::nullopt}});
                }
            }
            // A successful login opens no session by itself, so session/new is sent again under a
            // new id. The deadline keeps running until that answer.
            handshake_new_session_id_ = take_id();
            if (co_await request(*handshake_new_session_id_, "session/new",
                                 new_session_params(bundle_.config.cwd))) {
                fail("认证后重试 session/new 失败");
            }
            co_return;
        }
        std::string text = auth_error_text(*error);
        post({AcpEvent::Error{fmt::format("认证失败: {}", text)}});
        if (is_retired_login_error(text)) post({AcpEvent::MessageChunk{login_hint_long()}});
        login_required(*error);
        co_return;
    }
    if (handshake_new_session_id_ && *id == *handshake_new_session_id_) {
        handshake_new_session_id_.reset();
        if (error) {
            // A demand for a login keeps the connection in the handshake, ready for an
            // authenticate command. Any other error ends it.
            if (is_login_required(*error)) {
                login_required(*error);
            } else {
                std::string text = auth_error_text(*error);
                std::string report = co_await start_failure_report();
                fail(fmt::format("session/new 错误: {}{}", text, report));
            }
            co_return;
        }
        const core::Json* result = member(message, "result");
        const core::Json* session_id = result ? member(*result, "sessionId") : nullptr;
        if (session_id && session_id->is_string() && session_id->get<std::string>().empty()) {
            // No usable session: fail rather than wait for one that never comes.
            fail("session/new 错误: sessionId 为空");
            co_return;
        }
        // A missing id, or one that is not a string, is tolerated: {"sessionId":"s1"} gives "s1"
        // and {} gives "default-session". The empty string was refused above.
        session_id_ = session_id && session_id->is_string() ? session_id->get<std::string>()
                                                            : "default-session";
        // The events from the result are posted before Connected, so the window has the session's
        // details when it learns that it is open. The phase changes last, and from then on
        // commands and messages take the session handlers.
        if (result) adopt_session_result(*result);
        disarm_login_deadline();
        post_state({AcpConnectionState::Connected{}});
        phase_ = Phase::Session;
    }
}

// ==== session phase =======================================================

asio::awaitable<void> Session::session_command(AcpCommand command) {
    // `std::visit` needs an overload for each kind of command, so a new kind does not compile
    // until it is handled here. In the handshake, by contrast, an unlisted kind is dropped.
    struct Visitor {
        Session& s;
        asio::awaitable<void> operator()(AcpCommand::Authenticate& auth) {
            // The id is stored first because `authenticate` reads it through the reference and
            // clears it if the write fails.
            s.pending_auth_id_ = s.take_id();
            s.arm_login_deadline();
            co_await s.authenticate(auth, s.pending_auth_id_);
        }
        asio::awaitable<void> operator()(AcpCommand::NewSession&) {
            s.pending_new_session_id_ = s.take_id();
            if (auto ec = co_await s.request(*s.pending_new_session_id_, "session/new",
                                             new_session_params(s.bundle_.config.cwd))) {
                s.pending_new_session_id_.reset();
                s.post({AcpEvent::Error{fmt::format("新建会话失败: {}", ec.message())}});
            }
        }
        asio::awaitable<void> operator()(AcpCommand::Prompt& prompt) {
            // One prompt id is remembered. Its answer, whatever the outcome, is what makes
            // `session_message` post TurnFinished.
            s.pending_prompt_id_ = s.take_id();
            if (auto ec = co_await s.request(*s.pending_prompt_id_, "session/prompt",
                                             prompt_params(s.session_id_, prompt.text))) {
                s.post({AcpEvent::Error{fmt::format("发送失败: {}", ec.message())}});
            }
        }
        // The prompt id is kept: the turn ends for the window when the agent answers the prompt,
        // not when the stop is sent.
        asio::awaitable<void> operator()(AcpCommand::Cancel&) {
            co_await s.cancel_pending_requests();
            (void)co_await s.write(
                json_rpc_notification("session/cancel", cancel_params(s.session_id_)));
        }
        asio::awaitable<void> operator()(AcpCommand::SetModel& model) {
            uint64_t id = s.take_id();
            // An agent that listed its model among its config options is set through that option,
            // any other through session/set_model. The request id is not stored, so the answer
            // passes through `agent_request` like other messages.
            if (s.model_config_id_) {
                (void)co_await s.request(
                    id, "session/set_config_option",
                    set_config_option_params(s.session_id_, *s.model_config_id_, model.model_id));
            } else {
                (void)co_await s.request(id, "session/set_model",
                                         set_model_params(s.session_id_, model.model_id));
            }
        }
        asio::awaitable<void> operator()(AcpCommand::SetMode& mode) {
            uint64_t id = s.take_id();
            (void)co_await s.request(id, "session/set_mode",
                                     set_mode_params(s.session_id_, mode.mode_id));
        }
        asio::awaitable<void> operator()(AcpCommand::PermissionReply& reply) {
            // Only requests still waiting get an answer: one already cancelled
            // must not be answered twice.
            auto& pending = s.pending_permissions_;
            auto it = std::find(pending.begin(), pending.end(), reply.request_id);
            if (it == pending.end()) co_return;
            pending.erase(it);
            (void)co_await s.write(
                json_rpc_result(reply.request_id, permission_selected_result(reply.option_id)));
        }
        asio::awaitable<void> operator()(AcpCommand::Disconnect&) {
            s.phase_ = Phase::Ended;
            co_return;
        }
        asio::awaitable<void> operator()(AcpCommand::ElicitationReply& reply) {
            co_await s.elicitation_reply(reply);
        }
    };
    // The visitor and the command live in this coroutine's frame, and the handlers hold references
    // to them, so the chosen handler has to be awaited here and not started on its own.
    Visitor visitor{*this};
    co_await std::visit(visitor, command.value);
}

asio::awaitable<void> Session::session_message(const core::Json& message) {
    auto id = answer_id(message);
    const core::Json* error = member(message, "error");
    const core::Json* result = member(message, "result");
    // Answers are matched by the id stored when the request was sent, and each id is cleared at
    // once so that one answer is acted on once. What matches none of the three goes to
    // `agent_request`.
    if (id && pending_new_session_id_ && *id == *pending_new_session_id_) {
        pending_new_session_id_.reset();
        if (error) {
            if (is_login_required(*error)) {
                login_required(*error);
            } else {
                post({AcpEvent::Error{
                    fmt::format("session/new 错误: {}", auth_error_text(*error))}});
            }
            co_return;
        }
        const core::Json* session_id = result ? member(*result, "sessionId") : nullptr;
        if (session_id && session_id->is_string() && session_id->get<std::string>().empty()) {
            post({AcpEvent::Error{"session/new 错误: sessionId 为空"}});
            co_return;
        }
        // Without a usable string the current session id stays in use, unlike in the handshake,
        // where there is no earlier one and a fixed name is taken.
        if (session_id && session_id->is_string()) session_id_ = session_id->get<std::string>();
        if (result) adopt_session_result(*result);
        disarm_login_deadline();
        post_state({AcpConnectionState::Connected{}});
        co_return;
    }
    if (id && pending_auth_id_ && *id == *pending_auth_id_) {
        pending_auth_id_.reset();
        if (!error) {
            if (result) {
                if (auto link = auth_result_link(*result); link && http_link(*link)) {
                    post({AcpEvent::LoginLink{*http_link(*link), std::nullopt}});
                }
            }
            // The login is done, but the session still has to be opened anew. Its answer is
            // handled by the first branch above, which reports Connected.
            pending_new_session_id_ = take_id();
            if (auto ec = co_await request(*pending_new_session_id_, "session/new",
                                           new_session_params(bundle_.config.cwd))) {
                pending_new_session_id_.reset();
                post({AcpEvent::Error{fmt::format("新建会话失败: {}", ec.message())}});
            }
            co_return;
        }
        std::string text = auth_error_text(*error);
        post({AcpEvent::Error{fmt::format("认证失败: {}", text)}});
        if (is_retired_login_error(json_line(*error))) {
            post({AcpEvent::MessageChunk{login_hint_short()}});
        }
        login_required(*error);
        co_return;
    }
    if (id && pending_prompt_id_ && *id == *pending_prompt_id_) {
        pending_prompt_id_.reset();
        if (error && is_login_required(*error)) {
            // The agent's text is shown if it gave any; a bare login error goes straight to the
            // choice of methods.
            auto text = string_member(*error, "message");
            if (text && !text->empty()) post({AcpEvent::Error{auth_error_text(*error)}});
            login_required(*error);
        } else if (error) {
            // The agent's own words ("message: reason"), not the raw error.
            post({AcpEvent::Error{fmt::format("Prompt 错误: {}", auth_error_text(*error))}});
        }
        // Posted after success, after an error and after a login demand alike, so the window does
        // not go on waiting for the turn.
        post({AcpEvent::TurnFinished{}});
        co_return;
    }
    co_await agent_request(message);
}

// ==== agent requests ======================================================

asio::awaitable<void> Session::agent_request(const core::Json& message) {
    // The order matters: each handler that recognises the message ends the work here, and what is
    // left falls through to the general parser and, if it expects an answer, to the refusal at the
    // end.
    if (auto link = read_elicitation_request(message)) {
        co_await elicitation(*link);
        co_return;
    }
    // An edit still running when the user disconnects writes nothing.
    const auto user_disconnected = [running = bundle_.running] {
        return !running->load(std::memory_order_relaxed);
    };
    if (auto reply =
            handle_fs_request(bundle_.config.cwd, message, kMaxAgentTextBytes, user_disconnected)) {
        (void)co_await write(*reply);
        co_return;
    }
    if (auto answer = handle_terminal_request(terminals_, message)) {
        // With no answer at hand, the reply comes later through `terminals_.reply_later`.
        if (answer->now) (void)co_await write(*answer->now);
        co_return;
    }
    // Notes the model option for later SetModel commands and does not return, so the same update
    // still reaches the parser below and gives its events.
    if (const core::Json* options = member_path(message, "params", "update", "configOptions");
        options && options->is_array()) {
        if (auto parsed = parse_config_options(*options); parsed.model_config_id) {
            model_config_id_ = parsed.model_config_id;
        }
    }
    auto method = string_member(message, "method");
    if (method && is_permission_method(*method) && member(message, "id")) {
        co_await answer_permission(message);
        co_return;
    }
    for (auto& event : parse_acp_message(message)) post(std::move(event));
    // A message with both a method and an id is a request, and the agent may wait on it, so it
    // gets the JSON-RPC error for an unknown method. Notifications have no id and answers no
    // method, and neither is replied to.
    if (method && member(message, "id")) {
        (void)co_await write(
            json_rpc_error(*member(message, "id"), -32601,
                           fmt::format("Method not supported by host: {}", *method)));
    }
}

asio::awaitable<void> Session::answer_permission(const core::Json& message) {
    // The caller has checked that the id is there; without it this would dereference null.
    const core::Json& request_id = *member(message, "id");
    PermissionOptionIds ids = extract_permission_option_ids(message);
    // Always-proceed answers only with an option the agent offered.
    if (bundle_.always_proceed->load(std::memory_order_relaxed)) {
        // If no offered option suits, the request goes on to the user like any other.
        if (auto chosen = always_proceed_choice(ids)) {
            (void)co_await write(json_rpc_result(request_id, permission_selected_result(*chosen)));
            co_return;
        }
    }
    // Recorded before the events are posted, because a reply is accepted only for a request in
    // this list. The id is kept as JSON, so it goes back in the form the agent sent.
    pending_permissions_.push_back(request_id);
    for (auto& event : parse_acp_message(message)) post(std::move(event));
}

// A stop answers every request still waiting for the user, oldest first,
// before the turn is cancelled.
asio::awaitable<void> Session::cancel_pending_requests() {
    while (!pending_permissions_.empty()) {
        core::Json request_id = std::move(pending_permissions_.front());
        // Removed before the write, so a reply from the window that arrives later finds nothing
        // and the request is not answered a second time.
        pending_permissions_.pop_front();
        (void)co_await write(json_rpc_result(request_id, permission_cancelled_result()));
    }
    while (!pending_elicitations_.empty()) {
        core::Json request_id = std::move(pending_elicitations_.front());
        pending_elicitations_.pop_front();
        (void)co_await write(
            json_rpc_result(request_id, elicitation_result(AcpElicitationAction::Cancel)));
    }
}

// ==== shared steps ========================================================

// Writes authenticate; clears `pending` when the write fails. The API key
// goes only with a method this connection offered as taking one.
asio::awaitable<void> Session::authenticate(const AcpCommand::Authenticate& command,
                                            std::optional<uint64_t>& pending) {
    std::optional<std::string> key;
    // A key sent with any other method is left out without an error, and the login goes on without
    // it.
    if (command.api_key && api_key_methods_.contains(command.method_id)) key = command.api_key;
    auto ec =
        co_await request(*pending, "authenticate", authenticate_params(command.method_id, key));
    if (ec) {
        pending.reset();
        // In the handshake the caller sees the cleared id and fails the connection itself; an
        // error here as well would report the same thing twice.
        if (phase_ == Phase::Session) {
            post({AcpEvent::Error{fmt::format("发送认证请求失败: {}", ec.message())}});
        }
    }
}

asio::awaitable<void> Session::elicitation(const ElicitationLink& link) {
    // Kept so that the user's reply, or a stop, can answer the agent. The same id goes to the
    // window with the link and comes back in the reply.
    pending_elicitations_.push_back(link.request_id);
    post({AcpEvent::LoginLink{link.url, link.request_id}});
    co_return;
}

asio::awaitable<void> Session::elicitation_reply(const AcpCommand::ElicitationReply& reply) {
    auto it =
        std::find(pending_elicitations_.begin(), pending_elicitations_.end(), reply.request_id);
    // A request already answered or cancelled is no longer listed, and a late reply to it is
    // ignored.
    if (it == pending_elicitations_.end()) co_return;
    pending_elicitations_.erase(it);
    (void)co_await write(json_rpc_result(reply.request_id, elicitation_result(reply.action)));
}

// Shared by both phases and leaves `phase_` alone, so the next Authenticate goes to the handler of
// the phase the login was needed in. The deadline stops because the user's choice now sets the
// pace.
void Session::login_required(const core::Json& error) {
    disarm_login_deadline();
    post_state({AcpConnectionState::LoginRequired{}});
    post_auth_methods(extract_auth_methods_from_error(error, auth_methods_));
}

void Session::adopt_session_result(const core::Json& result) {
    if (const core::Json* options = member(result, "configOptions");
        options && options->is_array()) {
        // The stored option id is replaced when a new one is found and otherwise kept, so a result
        // without a model option does not undo what was learnt before.
        if (auto parsed = parse_config_options(*options); parsed.model_config_id) {
            model_config_id_ = parsed.model_config_id;
        }
    }
    for (auto& event : parse_session_new_result(result)) post(std::move(event));
}

// ==== end =================================================================

void Session::finish() {
    // Set first, so that every coroutine woken by the steps below sees the end and leaves instead
    // of offering or writing more.
    phase_ = Phase::Ended;
    disarm_login_deadline();
    bundle_.running->store(false, std::memory_order_relaxed);
    // Drops the waker as well, which holds a pointer to this session. From here the window's sends
    // return false.
    bundle_.commands->close_receiver();
    terminals_.shut_down();
    // There is no agent when its start failed. Otherwise the processes are killed first, and
    // closing the pipes then ends the reads still pending on them.
    if (agent_) {
        agent_->kill_tree();
        boost::system::error_code ignored;
        agent_->stdin_pipe().close(ignored);
        agent_->stdout_pipe().close(ignored);
        agent_->stderr_pipe().close(ignored);
    }
    // Wakes the reader waiting in `taken` and any wait on the agent's exit, so they can check
    // their conditions once more.
    slot_free_.notify();
    exit_seen_.notify();
}

}  // namespace ombrix::agent
