// Opening the in-note find bar.

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void open_find_bar(AppWindow& w, ui::Window* window, WindowCx& cx) {
    w.find.find_bar_open = true;
    if (window) w.find.find_input.focus.focus(*window);
    cx.notify();
}

}  // namespace ombrix::app
