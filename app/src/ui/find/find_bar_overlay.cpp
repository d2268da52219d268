#include "ui/app_window.hpp"

namespace ombrix::app {

Overlay find_bar_overlay() {
    return Overlay{
        .id = "find-bar",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.find.find_bar_open; },
        .close =
            [](AppWindow& w, Overlay::Cx& cx) {
                w.find.find_bar_open = false;
                w.find.find_matches.clear();
                w.find.find_match_index = 0;
                w.doc.editor.entity.update(cx.app(),
                                           [](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
                                               e.match_ranges.clear();
                                               e.active_match.reset();
                                               ecx.notify();
                                           });
            },
        .escape_priority = 2,
    };
}

}  // namespace ombrix::app
