// The update check from the menu and the palette (not built yet).

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void trigger_update_check(AppWindow& w, bool silent, WindowCx& cx) {
    if (silent) return;
    report_not_built(w, "update check", cx);
}

}  // namespace ombrix::app
