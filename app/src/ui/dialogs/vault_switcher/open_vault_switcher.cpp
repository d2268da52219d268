/*
 * Forwards to the overload that takes a window, passing none.
 */
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void open_vault_switcher(AppWindow& w, WindowCx& cx) {
    open_vault_switcher(w, nullptr, cx);
}

}  // namespace ombrix::app
