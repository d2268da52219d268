// Toasts and the status text.

#include "i18n/pick_text.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// The source is stored first and the shown text is made from it, the same way as after a language
// change. If no text can be made, the earlier message stays.
void keep_status(AppWindow& w, TextSource source) {
    FeedbackState& f = *w.feedback;
    f.status_is_error = false;
    f.status_source = std::move(source);
    if (auto said = say_again(f.status_source, w.appearance->i18n, w.appearance->locale)) {
        f.status_message = std::move(*said);
    }
}

}  // namespace

void set_status(AppWindow& w, std::string message) {
    w.feedback->status_message = std::move(message);
    // A plain string has no source. Dropping the old one keeps a language change from bringing an
    // earlier message back over this one.
    w.feedback->status_source = std::monostate{};
    w.feedback->status_is_error = false;
}

void set_status(AppWindow& w, LocalText message) {
    keep_status(w, std::move(message));
}

void set_status(AppWindow& w, PackText message) {
    keep_status(w, std::move(message));
}

// Only the wording changes here: the source and the error flag stay, so a failure is still drawn
// as one.
void say_status_again(AppWindow& w) {
    if (auto said =
            say_again(w.feedback->status_source, w.appearance->i18n, w.appearance->locale)) {
        w.feedback->status_message = std::move(*said);
    }
}

void show_toast(AppWindow& w, std::string message, ToastKind kind, WindowCx& cx) {
    w.feedback->status_message = message;
    w.feedback->status_source = std::monostate{};
    // Any other kind clears the flag a former error has set.
    w.feedback->status_is_error = kind == ToastKind::Error;
    push_toast(w.feedback->toasts, w.feedback->next_toast_id, std::move(message), kind,
               cx.app().now());
    cx.notify();
    cx.timer(kToastLifetime, [](AppWindow& win, WindowCx& tcx) {
          if (remove_expired_toasts(win.feedback->toasts, tcx.app().now())) tcx.notify();
      }).detach();
}

void show_toast(AppWindow& w, const LocalText& message, ToastKind kind, WindowCx& cx) {
    show_toast(w, std::string(pick_text(w.appearance->locale, message.chinese, message.english)),
               kind, cx);
    // This must follow the call above, which clears the source as it does for any plain string.
    w.feedback->status_source = message;
}

void show_toast(AppWindow& w, const PackText& message, ToastKind kind, WindowCx& cx) {
    show_toast(w, *say_again(message, w.appearance->i18n, w.appearance->locale), kind, cx);
    // Set last for the same reason: the string form has just cleared it.
    w.feedback->status_source = message;
}

}  // namespace ombrix::app
