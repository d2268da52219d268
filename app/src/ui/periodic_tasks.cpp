// The three tasks that keep the window up to date between inputs: agent
// events every 90 ms, vault changes every 650 ms, and a silent update check
// 5 s after start and then every hour. Each holds only a weak handle on the
// window and ends when the window is gone.

#include <chrono>

#include "ui/app_window.hpp"

namespace ombrix::app {

using namespace std::chrono_literals;

inline constexpr std::chrono::nanoseconds kAgentEventPeriod = 90ms;
inline constexpr std::chrono::nanoseconds kVaultSyncPeriod = 650ms;
inline constexpr std::chrono::nanoseconds kFirstUpdateCheck = 5s;
inline constexpr std::chrono::nanoseconds kUpdateCheckPeriod = 3600s;

void AppWindow::start_periodic_tasks_agent(ui::Context<AppWindow>& cx) {
    cx.interval(kAgentEventPeriod, [](AppWindow& w, ui::Context<AppWindow>&) {
          // No agent connection exists yet, so the queue is always empty.
          ++w.agent_task_passes;
      }).detach();
}

void AppWindow::start_periodic_tasks_sync(ui::Context<AppWindow>& cx) {
    cx.interval(kFirstUpdateCheck, kUpdateCheckPeriod, [](AppWindow& w, ui::Context<AppWindow>&) {
          ++w.update_task_passes;
          if (w.auto_update_enabled && !w.update_status.busy()) ++w.silent_update_checks;
      }).detach();
    cx.interval(kVaultSyncPeriod, [](AppWindow& w, ui::Context<AppWindow>& tcx) {
          ++w.vault_sync_passes;
          w.sync_vault_changes(tcx);
      }).detach();
}

}  // namespace ombrix::app
