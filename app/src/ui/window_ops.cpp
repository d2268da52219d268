// Quitting the window.

#include "ui/app_window.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/vault_session/vault_paths.hpp"

namespace ombrix::app {

void quit(AppWindow& w, WindowCx& cx) {
    DocumentState& d = *w.doc;
    commit_canvas_card_editor(w, cx);
    bool unsaved = false;
    if (d.note_dirty) {
        unsaved = !save_current_note(w, cx);
    } else {
        persist_app_state(w);
    }
    // Edits of notes left earlier that could not be written either.
    for (const auto& [path, session] : d.editor_sessions) {
        if (session.unsaved && !(same_path(path, d.path) && !d.note_dirty)) unsaved = true;
    }
    // Unsaved edits that cannot be written never lock the user in: the first
    // quit says what would be lost, the next one leaves without them.
    if (unsaved && !d.quit_despite_unsaved) {
        d.quit_despite_unsaved = true;
        set_status(w,
                   LocalText{"有未能保存的更改；再次退出将放弃这些更改",
                             "Some changes could not be saved; quit again to leave without them"});
        cx.notify();
        return;
    }
    flush_app_state(w);
    cx.app().quit();
}

}  // namespace ombrix::app
