// Toasts and the status text.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void set_status(AppWindow& w, std::string message) {
    w.feedback.status_message = std::move(message);
}

void show_toast(AppWindow& w, std::string message, ToastKind kind, WindowCx& cx) {
    w.feedback.status_message = message;
    push_toast(w.feedback.toasts, w.feedback.next_toast_id, std::move(message), kind,
               cx.app().now());
    cx.notify();
    cx.timer(kToastLifetime, [](AppWindow& win, WindowCx& tcx) {
          if (remove_expired_toasts(win.feedback.toasts, tcx.app().now())) tcx.notify();
      }).detach();
}

}  // namespace ombrix::app
