// Opening the marketplace dialog.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void open_marketplace(AppWindow& w, ui::Window* window, WindowCx& cx) {
    close_all_modals(w, cx);
    w.marketplace->marketplace_open = true;
    w.marketplace->marketplace_query.clear();
    w.marketplace->refresh_notice.reset();
    w.update_editor(w.marketplace->marketplace_query_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    if (window) w.marketplace->marketplace_query_input.focus.focus(*window);
    // The list shows what the window holds at once; the feed updates it
    // when its fetch ends.
    refresh_marketplace_from_remote(w, false, cx);
    cx.notify();
}

}  // namespace ombrix::app
