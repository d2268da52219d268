// Quitting the window.

#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void quit(AppWindow& w, WindowCx& cx) {
    if (w.doc->note_dirty) {
        // A note that could not be written keeps the window open.
        if (!save_current_note(w, cx)) return;
    } else {
        persist_app_state(w);
    }
    flush_app_state(w);
    cx.app().quit();
}

}  // namespace ombrix::app
