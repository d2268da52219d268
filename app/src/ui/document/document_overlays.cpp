// The note editor's entries in the overlay table.

#include "markdown_editor/markdown_editor.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/editor_menu/editor_menu.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

// The optional menu state doubles as the open flag: the menu is open while it holds a value, and
// closing drops the position and the link target along with it.
Overlay editor_context_menu_overlay() {
    return Overlay{
        .id = "editor-context-menu",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.doc->editor_context_menu.has_value(); },
        .close = [](AppWindow& w, Overlay::Cx&) { w.doc->editor_context_menu.reset(); },
        .render = &render_editor_context_menu,
        .escape_priority = 0,
        .after_escape = AfterEscape::KeepFocus,
        .closes_on_click_away = true,
    };
}

Overlay completion_popup_overlay() {
    return Overlay{
        .id = "completion-popup",
        .is_open =
            [](const AppWindow& w, const ui::App& app) {
                // The open flag lives in the editor entity, not in the document state, hence the
                // read through `app`.
                return w.doc->editor.entity.read(app).completion_active;
            },
        .close =
            [](AppWindow& w, Overlay::Cx& cx) {
                w.doc->editor.entity.update(
                    cx.app(), [](MarkdownEditor& e, ui::Context<MarkdownEditor>& ecx) {
                        e.completion_active = false;
                        // Changing the flag does not redraw by itself; the notification makes the
                        // editor draw again without the popup.
                        ecx.notify();
                    });
                // Back to the first candidate, since an index kept from this list would mean
                // nothing in the next one.
                w.doc->completion_selected = 0;
            },
        // The editor keeps the keys: they pick and accept a completion.
        .keys = OverlayKeys::Shares,
        .escape_priority = 1,
        .after_escape = AfterEscape::KeepFocus,
    };
}

}  // namespace ombrix::app
