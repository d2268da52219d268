/*
 * Registers the window's repeating work on interval timers, each of which counts its pass before
 * handing over to the operation that does the work.
 */
#include "ui/periodic_tasks.hpp"

#include "ui/app_window.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/operations.hpp"
#include "ui/update/update_state.hpp"

namespace ombrix::app {

void start_periodic_tasks_agent(ui::Context<AppWindow>& cx) {
    // Detached, so the timer runs on without a handle being kept here.
    cx.interval(kAgentEventPeriod, [](AppWindow& w, ui::Context<AppWindow>& tcx) {
          ++w.task_passes.agent;
          pump_agent_events(w, tcx);
      }).detach();
}

void start_periodic_tasks_sync(ui::Context<AppWindow>& cx) {
    cx.interval(kFirstUpdateCheck, kUpdateCheckPeriod,
                [](AppWindow& w, ui::Context<AppWindow>& tcx) {
                    ++w.task_passes.update;
                    // A pass that finds updates switched off or one already busy starts nothing;
                    // the next period tries again.
                    if (w.update->auto_update_enabled && !w.update->update_status.busy()) {
                        ++w.update->silent_update_checks;
                        trigger_update_check(w, true, tcx);
                    }
                })
        .detach();
    cx.interval(kVaultSyncPeriod, [](AppWindow& w, ui::Context<AppWindow>& tcx) {
          ++w.task_passes.vault_sync;
          sync_vault_changes(w, tcx);
      }).detach();
}

}  // namespace ombrix::app
