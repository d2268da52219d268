// Note commands whose features are not built yet: each reports so.

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void extract_selection_to_note(AppWindow& w, WindowCx& cx) {
    report_not_built(w, "extract selection", cx);
}

}  // namespace ombrix::app
