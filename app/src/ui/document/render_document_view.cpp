/*
 * Chooses what fills the pane from the kind of the open document and builds the elements for it.
 * Canvas, base and drawing kinds first ask for their live board; without one, control falls
 * through to the generic board slot, and then to a switch over the remaining kinds. Notes branch
 * once more on their lock, edit and split flags. State is only read while building; the unlock
 * button's handler acts later, on a click.
 */
#include "ui/document/render_document_view.hpp"

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/agent/render_acp_panel.hpp"
#include "i18n/pick_text.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/base/render_base_board.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/canvas/render_canvas_board.hpp"
#include "ui/boards/drawing/render_drawing_board.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/preview/render_preview.hpp"
#include "ui/terminal/render_terminal_drawer.hpp"

namespace ombrix::app {

namespace {

ui::Div render_board_area(AppWindow& w, const BoardSlot& slot, const ThemeRoles& r) {
    return ui::div()
        .id("board-area")
        .size_full()
        .flex()
        .items_center()
        .justify_center()
        .bg(r.surface)
        .track_focus(slot.focus)
        .child(ui::div()
                   .id("board-file-name")
                   .text_size(ui::rems(0.875f))
                   .text_color(r.text_faint)
                   .child(ui::text(w.doc->title)));
}

// An encrypted note no password opened yet: the lock and a way to the
// unlock dialog, nothing of the note.
ui::Div render_locked_note(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx) {
    // The locale is read from the appearance state on each render, so the texts follow a change of
    // language with the next one.
    const std::string_view locale = w.appearance->locale;
    return ui::div()
        .id("note-locked")
        .size_full()
        .flex_col()
        .items_center()
        .justify_center()
        .gap(ui::px(12))
        .bg(r.surface)
        .child(ui::div().text_size(ui::px(32)).child("🔒"))
        .child(ui::div()
                   .id("note-locked-text")
                   .text_size(ui::rems(0.875f))
                   .text_color(r.text_muted)
                   .child(ui::text(std::string(pick_text(
                       locale, "此笔记已加密，输入密码后才能查看和编辑",
                       "This note is encrypted; enter its password to view and edit it")))))
        .child(ui::div()
                   .id("note-unlock-btn")
                   .px(ui::px(14))
                   .py(ui::px(6))
                   .rounded(ui::px(6))
                   .bg(r.accent)
                   .text_color(r.surface)
                   .text_size(ui::rems(0.8125f))
                   .cursor(ui::CursorStyle::PointingHand)
                   .child(ui::text(std::string(pick_text(locale, "解锁", "Unlock"))))
                   .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                            ui::Context<AppWindow>& c) {
                       // The path is read from the window when the click comes, not captured while
                       // rendering, so the dialog is for the document open at that moment.
                       open_password_dialog(self, self.doc->path, PasswordDialogMode::Unlock, c);
                   })));
}

// Picks one of four forms from the document's flags: locked, preview only, source only, or both
// side by side. The split flag counts only while editing; with is_editing false the preview takes
// the whole area whatever split_preview says.
ui::Div render_note_view(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx) {
    const DocumentState& d = *w.doc;
    // Must stay ahead of the other branches: they build the editor or the preview, which would
    // show a note that is still locked.
    if (d.note_locked) return render_locked_note(w, r, cx);
    if (!d.is_editing) {
        return ui::div()
            .id("document-view")
            .size_full()
            .overflow_hidden()
            .child(render_preview_mode_view(w, cx));
    }
    if (!d.split_preview) return render_edit_mode_view(w, r, cx);
    // Each half is set to 50% of the width and clips its own overflow. The source half may not
    // shrink, while the preview's zero minimum width lets it become narrower than its content, so
    // a wide block cannot push the divider aside.
    return ui::div()
        .id("split-view")
        .size_full()
        .flex_row()
        .overflow_hidden()
        .child(ui::div()
                   .id("split-source")
                   .w(ui::relative(0.5))
                   .h_full()
                   .flex_shrink_0()
                   .border_r_1()
                   .border_color(r.border)
                   .overflow_hidden()
                   .child(render_edit_mode_view(w, r, cx)))
        .child(ui::div()
                   .id("split-preview")
                   .w(ui::relative(0.5))
                   .h_full()
                   .min_w(ui::px(0))
                   .overflow_hidden()
                   .child(render_preview_mode_view(w, cx)));
}

}  // namespace

ui::Div render_editor_view(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx) {
    ViewKind kind = w.doc->view_kind;
    if (kind == ViewKind::Canvas) {
        // A null board is no error here: the function goes on to the slot lookup below, which can
        // still show the title.
        if (CanvasBoard* canvas = canvas_board(w)) return render_canvas_board(w, *canvas, cx);
    }
    if (kind == ViewKind::Base) {
        if (BaseBoard* base = base_board(w)) return render_base_board(w, *base, cx);
    }
    if (kind == ViewKind::Drawing) {
        if (DrawingBoardView* d = drawing_board_view(w)) return render_drawing_board(w, *d, cx);
    }
    // Runs before the switch, so a kind with a slot never reaches its case there.
    if (BoardSlot* slot = w.boards->slot_for(kind)) return render_board_area(w, *slot, r);
    switch (kind) {
        case ViewKind::Markdown:
            return render_note_view(w, r, cx);
        case ViewKind::Image:
            return render_image_viewer(w, r, cx);
        case ViewKind::Pdf:
            return render_pdf_viewer(w, r, cx);
        case ViewKind::Other:
            return render_other_file_viewer(w, r, cx);
        case ViewKind::AgentChat:
            return ui::div()
                .id("agent-chat-slot")
                .size_full()
                .p(ui::rems(0.5f))
                .child(render_acp_panel(w, AgentPanelHost::Pane, r, cx));
        // These kinds are listed instead of using a default, which lets a compiler warn when a new
        // ViewKind is not handled. The first three get here only with neither a board nor a slot,
        // and then share the terminal's branch.
        case ViewKind::Canvas:
        case ViewKind::Drawing:
        case ViewKind::Base:
        case ViewKind::Terminal:
            break;
    }
    // The terminal, and any kind past the last.
    return ui::div()
        .id("terminal-slot")
        .size_full()
        .child(render_terminal_panel(w, TerminalHost::Tab, w.chrome->viewport.width, r, cx));
}

}  // namespace ombrix::app
