#pragma once

#include <atomic>
#include <memory>

#include "ombrix/agent/acp_client.hpp"
#include "connection_processes.hpp"
#include "queues.hpp"

namespace ombrix::agent {

// What `AcpClient::connect` hands the connection thread; the thread owns it
// from then on.
struct ConnectionBundle {
    AcpConfig config;
    AcpConnectionOptions options;
    std::shared_ptr<EventQueue> events;
    std::shared_ptr<CommandQueue> commands;
    std::shared_ptr<std::atomic<bool>> running;         // only cleared by the thread
    std::shared_ptr<std::atomic<bool>> always_proceed;  // only read by the thread
    // The agent's and its terminals' processes, also ended by the window.
    std::shared_ptr<ConnectionProcesses> processes;
};

// The body of the connection thread: runs the session on its own
// single-threaded event loop until it ends, then kills whatever the
// connection still owns. Never throws.
void connection_thread_main(ConnectionBundle bundle);

}  // namespace ombrix::agent
