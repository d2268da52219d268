// Turning to the agent with the open note.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void ask_agent_with_selection(AppWindow& w, WindowCx& cx) {
    // The agent panel is where the question is asked; it lives on the
    // right sidebar's agent tab.
    w.chrome.right_sidebar_open = true;
    w.right_sidebar.right_panel_tab = RightPanelTab::Ai;
    cx.notify();
}

}  // namespace ombrix::app
