// Folding every heading of the preview at once (not built yet).

#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_fold_all_headings(AppWindow& w, bool fold, WindowCx& cx) {
    report_not_built(w, fold ? "fold all headings" : "unfold all headings", cx);
}

}  // namespace ombrix::app
