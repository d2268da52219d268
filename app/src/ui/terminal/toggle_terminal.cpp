// Showing and hiding the terminal drawer.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_terminal(AppWindow& w, WindowCx& cx) {
    w.terminal.terminal_open = !w.terminal.terminal_open;
    cx.notify();
}

}  // namespace ombrix::app
