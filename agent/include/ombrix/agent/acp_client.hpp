#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/agent/acp_types.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::agent {

class CommandQueue;
class ConnectionProcesses;
class EventQueue;

// Limits of one connection; tests shorten them.
struct AcpConnectionOptions {
    // An agent terminal still running after this is killed (exit code 124).
    std::chrono::milliseconds terminal_life_limit{30'000};
    // The longest a terminal/wait_for_exit request is held before it is
    // answered with the current state.
    std::chrono::milliseconds wait_for_exit_limit{30'000};
    // Output kept per terminal when the agent names no outputByteLimit;
    // older output is dropped first.
    size_t terminal_output_limit = 16u << 20;
    // A line from the agent longer than this is dropped (and reported once);
    // the session goes on.
    size_t max_line_bytes = 16u << 20;
    // A handshake or a login the agent has not finished after this long is
    // given up with a message.
    std::chrono::milliseconds login_time_limit{120'000};
    // How long, after the agent closed its output, the connection waits for
    // its exit status and the end of its error output to report them.
    std::chrono::milliseconds exit_report_wait{1'000};
};

// The window's handle on one agent connection. Every operation runs on the
// interface thread and returns at once: commands go to the connection
// thread through an unbounded queue, events come back through another and
// are taken by `drain_events`. One client is reused for every connection.
//
// Threads: the connection thread shares only the two queues (each behind
// its own lock) and the two atomic flags with this object. The client keeps
// each connection thread until it has ended (the ended ones are joined at
// the next connect or disconnect, the rest by the destructor), so none runs
// on while the program that made the client exits.
class AcpClient {
public:
    explicit AcpClient(AcpConnectionOptions options = {});
    // Disconnects, then waits for the connection threads to end: at most
    // `exit_report_wait` and two seconds (a thread still running then is
    // let go).
    ~AcpClient();
    AcpClient(const AcpClient&) = delete;
    AcpClient& operator=(const AcpClient&) = delete;

    // Ends any earlier connection and starts the agent on a new thread. The
    // first event drained afterwards is always State(Connecting); when the
    // thread cannot be started, State(Failed) follows and nothing runs.
    void connect(AcpConfig config);

    // Ends the connection: kills the agent, its terminals and everything
    // they started (also what left their process group) before it returns,
    // then lets the connection thread wind down, and drops events not yet
    // drained. Never waits for a process to end. Idle: only clears the
    // running flag.
    void disconnect();

    // Queue a command. Errors: "ACP Agent 尚未连接" / "ACP Agent 尚未启动"
    // while idle, and the "…: channel closed" texts once the connection has
    // ended. Success means only that the command was queued.
    std::expected<void, std::string> new_session();
    std::expected<void, std::string> send_prompt(std::string text);
    std::expected<void, std::string> authenticate(std::string method_id,
                                                  std::optional<std::string> api_key);

    // Logs in with method `method_id`, which reads its credential from the
    // environment (`AcpAuthMethod::env_vars`): starts the agent of the last
    // `connect` again with `variable` set to `value` (trimmed) on top of its
    // config, and keeps it set for later reconnects. After the handshake the
    // restarted agent is asked to authenticate with that method (no key is
    // sent: it reads the variable), then the session opens. Errors: "ACP
    // Agent 尚未启动" before any `connect`, "请输入 …" for an empty value.
    std::expected<void, std::string> restart_with_env(std::string method_id, std::string variable,
                                                      std::string value);

    // Dropped silently while idle or after the connection ended.
    void cancel_turn();
    void set_model(std::string model_id);
    void set_mode(std::string mode_id);
    void respond_permission(core::Json request_id, std::string option_id);
    void respond_elicitation(core::Json request_id, AcpElicitationAction action);

    // Events in arrival order, without blocking; empty while idle. The last
    // events of an ended connection are returned once.
    std::vector<AcpEvent> drain_events();

    // True from `connect` until the connection ends or `disconnect`.
    bool is_running() const;

    // While set, the connection answers permission requests itself. Kept
    // across reconnects.
    void set_always_proceed(bool on);
    bool always_proceed() const;

private:
    enum class SendFailure { NotConnected, Closed };
    std::expected<void, SendFailure> send(AcpCommand command);

    AcpConnectionOptions options_;
    std::optional<AcpConfig> last_config_;  // what `restart_with_env` starts again
    std::shared_ptr<EventQueue> events_;
    std::shared_ptr<CommandQueue> commands_;
    std::shared_ptr<ConnectionProcesses> processes_;
    std::shared_ptr<std::atomic<bool>> running_;
    std::shared_ptr<std::atomic<bool>> always_proceed_;
    // The current connection's thread and earlier ones still winding down.
    struct ConnectionThread;
    std::vector<std::unique_ptr<ConnectionThread>> threads_;
    void join_ended_threads();
};

}  // namespace ombrix::agent
