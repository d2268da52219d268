#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void open_vault_switcher(AppWindow& w, WindowCx& cx) {
    w.vault_switcher.vault_switcher_open = true;
    cx.notify();
}

}  // namespace ombrix::app
