#include <fmt/format.h>
#include <pthread.h>

#include <csignal>
#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "connection.hpp"
#include "session.hpp"

namespace ombrix::agent {

namespace {

// Writing to an agent that has exited must fail with EPIPE, not end the
// program: SIGPIPE stays blocked on this thread (children start with a clean
// mask).
void block_sigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

void connection_thread_main(ConnectionBundle bundle) {
    block_sigpipe();
    try {
        asio::io_context io(1);
        Session session(bundle, io);
        asio::co_spawn(io, session.run(), [&](std::exception_ptr error) {
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    bundle.events->post({AcpEvent::State{
                        {AcpConnectionState::Failed{fmt::format("连接异常结束: {}", e.what())}}}});
                }
            }
            session.finish();
        });
        io.run();
    } catch (const std::exception& e) {
        bundle.events->post({AcpEvent::State{
            {AcpConnectionState::Failed{fmt::format("事件循环启动失败: {}", e.what())}}}});
    }
    bundle.running->store(false, std::memory_order_relaxed);
    bundle.commands->close_receiver();
}

}  // namespace ombrix::agent
