// Moving the active tab one place within its pane.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"

namespace ombrix::app {

void move_active_tab(AppWindow& w, int step, WindowCx& cx) {
    const workspace::Pane* pane = w.panes->workspace.active_pane();
    if (!pane || step == 0) return;
    const size_t from = pane->active_index;
    if (step < 0 && from == 0) return;
    if (step > 0 && from + 1 >= pane->items.size()) return;
    move_tab(w, from, step < 0 ? from - 1 : from + 1, cx);
}

}  // namespace ombrix::app
