/*
 * Gives the window non-blocking control of an agent connection that runs on its own thread.
 * Connecting first ends the previous connection, then builds new queues, a running flag and a
 * process registry, and shares them with the new thread. Commands leave through one queue and
 * events come back through the other; a null queue pointer means idle. Since each connection has
 * its own set, a thread still winding down can't disturb its successor. Only the always-proceed
 * flag carries over.
 */
#include "ombrix/agent/acp_client.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "connection.hpp"
#include "ombrix/core/unicode.hpp"
#include "queues.hpp"

namespace ombrix::agent {

namespace {

// How long the client's end waits for a connection thread beyond the time
// the thread gives its killed agent to report how it exited.
constexpr std::chrono::milliseconds kWindDownMargin{2'000};

}  // namespace

// A connection thread and the flag it raises as its very last step, after
// everything it owned is gone.
struct AcpClient::ConnectionThread {
    // Shared by the client and the thread, so a detached thread can still lock and signal it after
    // the client is gone.
    struct End {
        std::mutex mutex;
        std::condition_variable raised;
        bool done = false;  // guarded by `mutex`
    };
    std::shared_ptr<End> end = std::make_shared<End>();
    std::thread thread;

    bool ended() const {
        std::lock_guard lock(end->mutex);
        return end->done;
    }
    // Returns `done` as it stands at the deadline; an already ended thread gives true at once,
    // even when the deadline has passed.
    bool ended_by(std::chrono::steady_clock::time_point deadline) const {
        std::unique_lock lock(end->mutex);
        return end->raised.wait_until(lock, deadline, [this] { return end->done; });
    }
};

// `running_` exists from the start because `is_running` and `disconnect` dereference it unchecked.
AcpClient::AcpClient(AcpConnectionOptions options)
    : options_(options),
      running_(std::make_shared<std::atomic<bool>>(false)),
      always_proceed_(std::make_shared<std::atomic<bool>>(false)) {}

AcpClient::~AcpClient() {
    disconnect();
    // A connection thread uses the program's shared objects (the log, the
    // event loop's services) until it ends; left running while the program
    // exits, it can find them destroyed. Its agent was killed above, so it
    // ends within the wait it gives the agent to report its exit. One that
    // does not is let go rather than holding the window's end for longer.
    const auto deadline =
        std::chrono::steady_clock::now() + options_.exit_report_wait + kWindDownMargin;
    // The deadline is common to the whole list, so waits don't add up: with the default options,
    // three stuck threads cost about 3 s together, not 9 s.
    for (auto& connection : threads_) {
        if (connection->ended_by(deadline)) {
            // Each thread must be joined or detached here: destroying a joinable `std::thread`
            // terminates the program.
            connection->thread.join();
        } else {
            connection->thread.detach();
        }
    }
}

void AcpClient::connect(AcpConfig config) {
    disconnect();
    // Copied before `config` is moved into the bundle, and kept even if the thread fails to start.
    last_config_ = config;
    events_ = std::make_shared<EventQueue>();
    commands_ = std::make_shared<CommandQueue>();
    // A new flag instead of resetting the old one, which an earlier thread may still hold.
    running_ = std::make_shared<std::atomic<bool>>(true);
    processes_ = std::make_shared<ConnectionProcesses>();
    // Posted before the thread exists, so nothing the thread posts can come ahead of it.
    events_->post({AcpEvent::State{{AcpConnectionState::Connecting{}}}});
    ConnectionBundle bundle{.config = std::move(config),
                            .options = options_,
                            .events = events_,
                            .commands = commands_,
                            .running = running_,
                            .always_proceed = always_proceed_,
                            .processes = processes_};
    auto connection = std::make_unique<ConnectionThread>();
    try {
        connection->thread =
            std::thread([bundle = std::move(bundle), end = connection->end]() mutable {
                connection_thread_main(std::move(bundle));
                // Setting the flag under the mutex keeps a waiter from missing the wake-up between
                // its check and its sleep.
                std::lock_guard lock(end->mutex);
                end->done = true;
                end->raised.notify_all();
            });
        // Skipped when the thread constructor throws, so the list holds only joinable threads.
        threads_.push_back(std::move(connection));
    } catch (const std::system_error& error) {
        // The bundle was not moved into a thread: report and stay closed.
        events_->post({AcpEvent::State{
            {AcpConnectionState::Failed{fmt::format("连接线程启动失败: {}", error.what())}}}});
        // `commands_` stays set, so later commands report a closed channel instead of a missing
        // connection; `events_` stays so the failure can be drained.
        commands_->close_receiver();
        running_->store(false, std::memory_order_relaxed);
    }
}

void AcpClient::disconnect() {
    if (processes_) {
        // Done directly from the caller's thread, so the kill doesn't depend on the connection
        // thread reading its queue.
        processes_->end_all();
        processes_.reset();
    }
    if (commands_) {
        (void)commands_->send({AcpCommand::Disconnect{}});
        // Closed only after Disconnect was queued, so that the command goes out ahead of the
        // close.
        commands_->close_sender();
        commands_.reset();
    }
    if (events_) {
        events_->close_receiver();
        events_.reset();
    }
    running_->store(false, std::memory_order_relaxed);
    join_ended_threads();
}

void AcpClient::join_ended_threads() {
    std::erase_if(threads_, [](const std::unique_ptr<ConnectionThread>& connection) {
        if (!connection->ended()) return false;
        // Joined before the entry is erased; `ended` was true, so the thread has at most its last
        // few steps left.
        connection->thread.join();
        return true;
    });
}

std::expected<void, std::string> AcpClient::restart_with_env(std::string method_id,
                                                             std::string variable,
                                                             std::string value) {
    if (!last_config_) return std::unexpected("ACP Agent 尚未启动");
    std::string_view trimmed = core::trim(value);
    if (trimmed.empty()) return std::unexpected(fmt::format("请输入 {}", variable));
    AcpConfig config = *last_config_;
    // Replaces an earlier value instead of adding a second one: A=1, B=2 with A set to 3 becomes
    // B=2, A=3.
    std::erase_if(config.env, [&](const auto& entry) { return entry.first == variable; });
    config.env.emplace_back(std::move(variable), std::string(trimmed));
    config.login_method = std::move(method_id);
    // Stores the edited config as `last_config_`, which is how the variable lasts into later
    // restarts.
    connect(std::move(config));
    return {};
}

// Keeps idle apart from ended, so each caller can choose its own error text.
std::expected<void, AcpClient::SendFailure> AcpClient::send(AcpCommand command) {
    if (!commands_) return std::unexpected(SendFailure::NotConnected);
    if (!commands_->send(std::move(command))) return std::unexpected(SendFailure::Closed);
    return {};
}

std::expected<void, std::string> AcpClient::new_session() {
    auto sent = send({AcpCommand::NewSession{}});
    if (sent) return {};
    if (sent.error() == SendFailure::NotConnected) return std::unexpected("ACP Agent 尚未连接");
    return std::unexpected("发送新建会话请求失败: channel closed");
}

std::expected<void, std::string> AcpClient::send_prompt(std::string text) {
    auto sent = send({AcpCommand::Prompt{std::move(text)}});
    if (sent) return {};
    if (sent.error() == SendFailure::NotConnected) return std::unexpected("ACP Agent 尚未连接");
    return std::unexpected("发送队列已关闭: channel closed");
}

std::expected<void, std::string> AcpClient::authenticate(std::string method_id,
                                                         std::optional<std::string> api_key) {
    auto sent = send({AcpCommand::Authenticate{std::move(method_id), std::move(api_key)}});
    if (sent) return {};
    if (sent.error() == SendFailure::NotConnected) return std::unexpected("ACP Agent 尚未启动");
    return std::unexpected("发送认证请求失败: channel closed");
}

void AcpClient::cancel_turn() {
    (void)send({AcpCommand::Cancel{}});
}
void AcpClient::set_model(std::string model_id) {
    (void)send({AcpCommand::SetModel{std::move(model_id)}});
}
void AcpClient::set_mode(std::string mode_id) {
    (void)send({AcpCommand::SetMode{std::move(mode_id)}});
}
// The reply struct declares the option id first, so the arguments swap places here.
void AcpClient::respond_permission(core::Json request_id, std::string option_id) {
    (void)send({AcpCommand::PermissionReply{std::move(option_id), std::move(request_id)}});
}
void AcpClient::respond_elicitation(core::Json request_id, AcpElicitationAction action) {
    (void)send({AcpCommand::ElicitationReply{std::move(request_id), action}});
}

std::vector<AcpEvent> AcpClient::drain_events() {
    if (!events_) return {};
    return events_->drain();
}

bool AcpClient::is_running() const {
    // Relaxed order is enough: the flag publishes no other data, and the queues have their own
    // locks.
    return running_->load(std::memory_order_relaxed);
}

void AcpClient::set_always_proceed(bool on) {
    // The connection thread holds this same flag, so a change needs no command to reach it.
    always_proceed_->store(on, std::memory_order_relaxed);
}
bool AcpClient::always_proceed() const {
    return always_proceed_->load(std::memory_order_relaxed);
}

}  // namespace ombrix::agent
