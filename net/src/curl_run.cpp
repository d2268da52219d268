/*
 * Runs curl once for a single address and hands its body to a sink as it arrives. Two read loops
 * empty curl's output pipes while a timer and a wait for the exit run beside them on one private
 * context. The calling thread drives that context until no work is left, and only then is the
 * outcome read. The handlers share plain members without locks, because they run on that one
 * thread.
 */
#include <array>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "fetch_internal.hpp"
#include "ombrix/core/child_process.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::net {

namespace asio = boost::asio;

namespace {

// curl's error output is kept up to this size and drained past it.
constexpr size_t kMaxStderrBytes = 64 * 1024;

// Grace after --max-time before curl itself is killed; curl keeps its own
// limit, this only guards against a curl that never ends.
constexpr std::chrono::seconds kWatchdogGrace{5};

// One curl run: reads both pipes and waits for the exit on a private
// context, on the calling thread.
class CurlRun {
public:
    // Keeps references to what it is given, so the child, options, sink and context must outlive
    // the run.
    CurlRun(core::ChildProcess& child, const FetchOptions& options, const FetchSink& sink,
            asio::io_context& io)
        : child_(child), options_(options), sink_(sink), watchdog_(io) {}

    void start() {
        read_body();
        read_errors();
        // The watchdog is armed before the wait starts, so the wait's end
        // always finds it to cancel.
        auto limit = options_.max_time +
                     options_.connect_timeout.value_or(std::chrono::seconds{0}) + kWatchdogGrace;
        // With the defaults the limit is 15 + 0 + 5 = 20 seconds; a connect timeout of 10 makes it
        // 30.
        watchdog_.expires_after(limit);
        watchdog_.async_wait([this](boost::system::error_code ec) {
            // An error here means that the timer was cancelled because curl has ended.
            if (ec) return;
            timed_out_ = true;
            child_.kill_tree();
        });
        child_.async_wait([this](boost::system::error_code, core::ChildExit exit) {
            exit_ = exit;
            watchdog_.cancel();
        });
    }

    core::Result<size_t> result() const {
        // Comes first because a refused or oversized body also gets curl killed, and the exit
        // would hide the real cause.
        if (failure_) return std::unexpected(*failure_);
        if (exit_ && exit_->code == 0) return body_bytes_;
        std::string detail(core::trim(core::to_valid_utf8(errors_)));
        // curl's own words win; the time-out text is used only when it printed nothing.
        if (detail.empty() && timed_out_) detail = "请求超时";
        return std::unexpected(fetch_error(FetchErrc::Http, "HTTP 请求失败: " + detail));
    }

private:
    void read_body() {
        child_.stdout_pipe().async_read_some(
            asio::buffer(body_buffer_), [this](boost::system::error_code ec, size_t n) {
                // Bytes can arrive together with an error, so they are taken before the error ends
                // the loop.
                if (n > 0 && !failure_) take_body(std::string_view(body_buffer_.data(), n));
                if (ec || failure_) return;
                read_body();
            });
    }

    void take_body(std::string_view chunk) {
        // Counted before delivery: with a limit of 100 and 60 received, a chunk of 50 makes 110
        // and none of it reaches the sink. Exactly 100 is accepted.
        body_bytes_ += chunk.size();
        if (body_bytes_ > options_.max_body_bytes) {
            failure_ = fetch_error(
                FetchErrc::TooLarge,
                "HTTP 请求失败: 响应超过 " + std::to_string(options_.max_body_bytes) + " 字节上限");
            child_.kill_tree();
            return;
        }
        if (auto accepted = sink_(chunk); !accepted) {
            failure_ = accepted.error();
            child_.kill_tree();
        }
    }

    void read_errors() {
        child_.stderr_pipe().async_read_some(
            asio::buffer(error_buffer_), [this](boost::system::error_code ec, size_t n) {
                // With 65000 bytes kept, 536 more fit. Reading goes on once the room is 0, as a
                // full pipe would block curl.
                size_t room = kMaxStderrBytes - std::min(kMaxStderrBytes, errors_.size());
                errors_.append(error_buffer_.data(), std::min(room, n));
                if (ec) return;
                read_errors();
            });
    }

    core::ChildProcess& child_;
    const FetchOptions& options_;
    const FetchSink& sink_;
    asio::steady_timer watchdog_;
    std::array<char, 64 * 1024> body_buffer_{};
    std::array<char, 4096> error_buffer_{};
    size_t body_bytes_ = 0;
    std::string errors_;
    std::optional<core::ChildExit> exit_;
    std::optional<core::Error> failure_;
    bool timed_out_ = false;
};

}  // namespace

core::Result<size_t> run_curl(std::string_view url, const FetchOptions& options,
                              const FetchSink& sink) {
    asio::io_context io(1);
    auto child =
        core::ChildProcess::start(io.get_executor(), {.program = options.curl_program,
                                                      .args = curl_arguments(url, options),
                                                      .env = options.env,
                                                      .stdin_mode = core::ChildInput::Null});
    if (!child) {
        return std::unexpected(
            fetch_error(FetchErrc::Start, "网络请求执行失败: " + child.error().message()));
    }
    // The handlers hold this object's address and its buffers take 68 KiB, so it lives on the heap
    // and never moves.
    auto run = std::make_unique<CurlRun>(*child, options, sink, io);
    run->start();
    io.run();
    return run->result();
}

}  // namespace ombrix::net
