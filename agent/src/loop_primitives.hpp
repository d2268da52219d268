#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/writable_pipe.hpp>

#include <string>

#include "ombrix/core/json_append.hpp"

namespace ombrix::agent {

namespace asio = boost::asio;

// Wakes one waiting coroutine of the connection's event loop. A notify
// that arrives while nobody waits is remembered until the next wait. Use
// from the loop's thread only.
class Wakeup {
public:
    explicit Wakeup(const asio::any_io_executor& executor) : timer_(executor) {}

    void notify() {
        signalled_ = true;
        timer_.cancel();
    }

    asio::awaitable<void> wait() {
        if (!signalled_) {
            timer_.expires_at(asio::steady_timer::time_point::max());
            (void)co_await timer_.async_wait(asio::as_tuple(asio::use_awaitable));
        }
        signalled_ = false;
    }

private:
    asio::steady_timer timer_;
    bool signalled_ = false;
};

// Writes messages to the agent's standard input as compact JSON lines, one
// at a time, so lines written by several coroutines never interleave. One
// buffer is reused for every line: large answers (a whole note) then cost no
// fresh memory each time. Use from the loop's thread only.
class LineWriter {
public:
    explicit LineWriter(asio::writable_pipe& pipe) : pipe_(pipe), idle_(pipe.get_executor()) {}

    // Writes `message` and a line feed in one buffer; a message that cannot
    // be written as JSON (invalid UTF-8 inside) goes as an empty line. The
    // error of the write, if any.
    asio::awaitable<boost::system::error_code> write(const core::Json& message) {
        while (busy_) {
            (void)co_await idle_.async_wait(asio::as_tuple(asio::use_awaitable));
        }
        // Waiters park on `idle_` until this write ends and cancels it.
        busy_ = true;
        idle_.expires_at(asio::steady_timer::time_point::max());
        buffer_.clear();
        try {
            core::append_json_compact(buffer_, message);
        } catch (const std::exception&) {
            buffer_.clear();
        }
        buffer_.push_back('\n');
        auto [ec, written] = co_await asio::async_write(pipe_, asio::buffer(buffer_),
                                                        asio::as_tuple(asio::use_awaitable));
        (void)written;
        // A huge line is not kept around once written.
        if (buffer_.capacity() > kKeptCapacity) std::string().swap(buffer_);
        busy_ = false;
        idle_.cancel();
        co_return ec;
    }

private:
    static constexpr size_t kKeptCapacity = 8u << 20;

    asio::writable_pipe& pipe_;
    asio::steady_timer idle_;
    std::string buffer_;
    bool busy_ = false;
};

}  // namespace ombrix::agent
