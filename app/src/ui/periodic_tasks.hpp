#pragma once

// The tasks that keep the window up to date between inputs: agent events
// every 90 ms, vault changes every 650 ms, and a silent update check 5 s
// after start and then every hour. Each holds only a weak handle on the
// window and ends when the window is gone.

#include <chrono>

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

inline constexpr std::chrono::nanoseconds kAgentEventPeriod = std::chrono::milliseconds(90);
inline constexpr std::chrono::nanoseconds kVaultSyncPeriod = std::chrono::milliseconds(650);
inline constexpr std::chrono::nanoseconds kFirstUpdateCheck = std::chrono::seconds(5);
inline constexpr std::chrono::nanoseconds kUpdateCheckPeriod = std::chrono::seconds(3600);

// Starts the agent-event task.
void start_periodic_tasks_agent(ui::Context<AppWindow>& cx);

// Starts the update-check and vault-sync tasks.
void start_periodic_tasks_sync(ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
