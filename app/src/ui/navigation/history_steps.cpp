// Back and forward through the documents opened before.

#include "ui/app_window.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

void go_to_history_entry(AppWindow& w, size_t index, WindowCx& cx) {
    NavigationState& nav = *w.nav;
    // This check is what stops go_forward at the newest entry, since it passes history_index + 1
    // unchecked.
    if (index >= nav.history.size()) return;
    nav.history_index = index;
    auto [path, kind] = nav.history[index];
    open_file_by_path_internal(w, path, kind, cx, HistoryPush::Skip);
}

}  // namespace

void go_back(AppWindow& w, WindowCx& cx) {
    if (w.nav->history_index == 0 || w.nav->history.empty()) return;
    // The min guards against an index past the end: with 3 entries, an index of 5 is cut to 3 and
    // entry 2 opens.
    go_to_history_entry(w, std::min(w.nav->history_index, w.nav->history.size()) - 1, cx);
}

void go_forward(AppWindow& w, WindowCx& cx) {
    go_to_history_entry(w, w.nav->history_index + 1, cx);
}

}  // namespace ombrix::app
