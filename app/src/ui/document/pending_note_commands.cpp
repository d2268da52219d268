// Note commands whose features are not built yet: each reports so.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void export_current_note_html(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "HTML export", cx);
}

void export_current_note_share_card(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "share card", cx);
}

void extract_selection_to_note(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "extract selection", cx);
}

}  // namespace ombrix::app
