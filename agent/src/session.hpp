#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "connection.hpp"
#include "loop_primitives.hpp"
#include "ombrix/agent/protocol.hpp"
#include "ombrix/core/child_process.hpp"
#include "terminal_requests.hpp"

namespace ombrix::agent {

// One agent connection on its event loop: starts the agent, logs in, opens a
// session, then carries the window's commands to the agent and the agent's
// messages back as events, answering its file, terminal, permission and
// login requests. Everything runs on the connection thread.
class Session {
public:
    Session(ConnectionBundle& bundle, asio::io_context& io);

    // The whole connection; returns when it ends.
    asio::awaitable<void> run();

    // Ends everything the connection owns: clears `running`, stops taking
    // commands, kills the agent's and the terminals' process groups and reaps
    // the agent. Call once, on the loop's thread, after `run` ended.
    void finish();

private:
    struct Line {
        std::string text;
    };
    struct OutputEnded {};
    struct ReadFailed {
        std::string error;
    };
    struct CommandsClosed {};
    struct LineTooLong {
        size_t bytes;  // read before the line was dropped
    };
    using Item =
        std::variant<AcpCommand, CommandsClosed, Line, OutputEnded, ReadFailed, LineTooLong>;

    enum class Phase { Handshake, Session, Ended };

    // ---- plumbing
    void post(AcpEvent event);
    void post_state(AcpConnectionState state);
    void fail(std::string message);  // State(Failed) and the end
    void post_auth_methods(std::vector<AcpAuthMethod> methods);
    uint64_t take_id() { return next_request_id_++; }
    asio::awaitable<boost::system::error_code> write(const core::Json& message);
    asio::awaitable<boost::system::error_code> request(uint64_t id, std::string_view method,
                                                       core::Json params);
    asio::awaitable<Item> next_item();
    asio::awaitable<void> read_agent_output();
    asio::awaitable<void> drain_agent_stderr();
    void keep_stderr_line(std::string_view line);
    asio::awaitable<std::string> exit_report();
    asio::awaitable<std::string> start_failure_report();
    void plain_text_line(std::string_view line);

    // ---- the login deadline
    void arm_login_deadline();
    void disarm_login_deadline();
    void login_timed_out();
    void offer(Item item);
    asio::awaitable<void> taken();
    void on_command_signal();

    // ---- handshake
    asio::awaitable<void> handshake_command(AcpCommand command);
    asio::awaitable<void> handshake_message(const core::Json& message);

    // ---- session
    asio::awaitable<void> session_command(AcpCommand command);
    asio::awaitable<void> session_message(const core::Json& message);
    asio::awaitable<void> agent_request(const core::Json& message);
    asio::awaitable<void> answer_permission(const core::Json& message);
    asio::awaitable<void> cancel_pending_requests();

    // ---- shared steps
    asio::awaitable<void> authenticate(const AcpCommand::Authenticate& command,
                                       std::optional<uint64_t>& pending);
    asio::awaitable<void> elicitation(const ElicitationLink& link);
    asio::awaitable<void> elicitation_reply(const AcpCommand::ElicitationReply& reply);
    void login_required(const core::Json& error);
    void adopt_session_result(const core::Json& result);

    ConnectionBundle& bundle_;
    asio::io_context& io_;
    std::optional<core::ChildProcess> agent_;
    std::optional<LineWriter> writer_;
    Wakeup wake_;       // the loop: a command or a line arrived
    Wakeup slot_free_;  // the output reader: its line was taken
    std::optional<Item> line_slot_;
    std::minstd_rand coin_;
    // The last lines of the agent's error output, for the report of its exit.
    std::deque<std::string> stderr_tail_;
    std::string stderr_partial_;
    bool stderr_ended_ = false;
    Wakeup exit_seen_;  // the agent was reaped, or its error output ended
    // A handshake or login waiting for the agent; `login_generation_` tells a
    // stale expiry from the current one.
    asio::steady_timer login_timer_;
    uint64_t login_generation_ = 0;
    std::set<std::string> offered_links_;  // plain-text login links already shown

    Phase phase_ = Phase::Handshake;
    uint64_t next_request_id_ = 1;
    uint64_t initialize_id_ = 1;
    bool initialize_done_ = false;
    std::string session_id_;
    std::vector<AcpAuthMethod> auth_methods_;
    std::set<std::string> api_key_methods_;  // methods offered with api_key on this connection
    std::optional<std::string> model_config_id_;
    std::optional<uint64_t> handshake_new_session_id_;
    std::optional<uint64_t> handshake_auth_id_;
    std::optional<uint64_t> pending_prompt_id_;
    std::optional<uint64_t> pending_auth_id_;
    std::optional<uint64_t> pending_new_session_id_;
    std::deque<core::Json> pending_permissions_;   // asked of the user, oldest first
    std::deque<core::Json> pending_elicitations_;  // login links awaiting the user
    TerminalHost terminals_;
};

}  // namespace ombrix::agent
