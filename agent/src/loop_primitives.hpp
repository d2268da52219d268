#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/writable_pipe.hpp>

#include <string>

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

// Writes whole lines to the agent's standard input, one at a time, so lines
// written by several coroutines never interleave. Use from the loop's thread
// only.
class LineWriter {
public:
    explicit LineWriter(asio::writable_pipe& pipe) : pipe_(pipe), idle_(pipe.get_executor()) {}

    // Writes `line` and a line feed in one buffer; the error of the write,
    // if any.
    asio::awaitable<boost::system::error_code> write(std::string line) {
        line.push_back('\n');
        while (busy_) {
            (void)co_await idle_.async_wait(asio::as_tuple(asio::use_awaitable));
        }
        // Waiters park on `idle_` until this write ends and cancels it.
        busy_ = true;
        idle_.expires_at(asio::steady_timer::time_point::max());
        auto [ec, written] = co_await asio::async_write(pipe_, asio::buffer(line),
                                                        asio::as_tuple(asio::use_awaitable));
        (void)written;
        busy_ = false;
        idle_.cancel();
        co_return ec;
    }

private:
    asio::writable_pipe& pipe_;
    asio::steady_timer idle_;
    bool busy_ = false;
};

}  // namespace ombrix::agent
