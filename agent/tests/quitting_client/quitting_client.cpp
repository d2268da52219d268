// A program that connects to an agent and quits right after disconnecting,
// as the window does when the user quits: whatever the agent started must
// not outlive it.
//
//   quitting_client AGENT ARG...
//
// Exits 0 after the disconnect, 1 when the agent never connected.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ombrix/agent/acp_client.hpp"
#include "ombrix/core/process_tree.hpp"

int main(int argc, char** argv) {
    using namespace ombrix;
    if (argc < 2) return 64;
    (void)core::become_child_subreaper();
    agent::AcpClient client;
    client.connect(agent::AcpConfig{.program = argv[1],
                                    .args = std::vector<std::string>(argv + 2, argv + argc),
                                    .cwd = std::filesystem::current_path()});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& event : client.drain_events()) {
            auto* state = std::get_if<agent::AcpEvent::State>(&event.value);
            if (state &&
                std::holds_alternative<agent::AcpConnectionState::Connected>(state->state.value)) {
                client.disconnect();
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 1;
}
