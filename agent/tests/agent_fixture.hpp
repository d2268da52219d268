#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ombrix/agent/acp_client.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::agent::testing {

namespace fs = std::filesystem;

// True once `pid` is gone, or only a zombie left to whoever adopted it
// (a process we started must be gone entirely: see `fully_gone`).
inline bool ended_within(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        auto close = text.rfind(')');
        if (text.empty() || (close != std::string::npos && text.substr(close + 2, 1) == "Z")) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// True once nothing of `pid` is left, not even a zombie.
inline bool fully_gone(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (fs::exists("/proc/" + std::to_string(pid))) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// How long a wait for the fake agent gives up after: only a broken run
// gets there, so it allows for a loaded machine and the sanitizers (a case
// that streams 400 MB takes several seconds there).
inline constexpr std::chrono::seconds kGiveUp{60};

// A connection to the scripted fake agent in a temporary vault.
class AgentFixture : public ::testing::Test {
protected:
    explicit AgentFixture(AcpConnectionOptions options = {}) : client(options) {
        vault = temp.path() / "vault";
        fs::create_directories(vault);
        log = temp.path() / "agent.log";
    }

    void start(const std::string& script) {
        temp.write("script.txt", script);
        client.connect(AcpConfig{.program = OMBRIX_FAKE_AGENT_PATH,
                                 .args = {(temp.path() / "script.txt").string(), log.string()},
                                 .cwd = vault});
    }

    // Waits (`kGiveUp` at most) for the next event, after those an earlier
    // wait stopped at, that satisfies `done`; returns every event drained so
    // far, in order.
    template <typename Done>
    std::vector<AcpEvent> events_until(Done done) {
        auto deadline = std::chrono::steady_clock::now() + kGiveUp;
        while (true) {
            while (checked < seen.size()) {
                if (done(seen[checked++])) return seen;
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            for (auto& event : client.drain_events()) seen.push_back(std::move(event));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the awaited event never came";
        return seen;
    }

    void forget_events() {
        seen.clear();
        checked = 0;
    }

    template <typename T>
    std::vector<AcpEvent> events_until_kind() {
        return events_until([](const AcpEvent& e) { return std::holds_alternative<T>(e.value); });
    }

    std::vector<AcpEvent> events_until_state_other_than_connecting() {
        return events_until([](const AcpEvent& e) {
            auto* state = std::get_if<AcpEvent::State>(&e.value);
            return state &&
                   !std::holds_alternative<AcpConnectionState::Connecting>(state->state.value);
        });
    }

    std::vector<std::string> log_lines() const {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Waits until the agent logged at least `count` lines.
    std::vector<std::string> log_lines_at_least(size_t count) const {
        auto deadline = std::chrono::steady_clock::now() + kGiveUp;
        while (std::chrono::steady_clock::now() < deadline) {
            auto lines = log_lines();
            if (lines.size() >= count) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the agent logged fewer than " << count << " lines";
        return log_lines();
    }

    ombrix::testing::TempFolder temp;
    fs::path vault;
    fs::path log;
    AcpClient client;
    std::vector<AcpEvent> seen;
    size_t checked = 0;  // events already looked at by a wait
};

// The state carried by a State event, as its label; empty for other events.
inline std::string state_label(const AcpEvent& event) {
    auto* state = std::get_if<AcpEvent::State>(&event.value);
    return state ? std::string(state->state.label()) : std::string();
}

inline std::string failure_text(const AcpEvent& event) {
    auto* state = std::get_if<AcpEvent::State>(&event.value);
    if (!state) return {};
    auto* failed = std::get_if<AcpConnectionState::Failed>(&state->state.value);
    return failed ? failed->message : std::string();
}

}  // namespace ombrix::agent::testing
