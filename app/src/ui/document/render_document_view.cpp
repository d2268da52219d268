#include "ui/document/render_document_view.hpp"

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/preview/render_preview.hpp"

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
                   .child(ui::text(w.doc.title)));
}

}  // namespace

ui::Div render_editor_view(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx) {
    DocumentState& d = w.doc;
    if (BoardSlot* slot = w.boards.slot_for(d.view_kind)) return render_board_area(w, *slot, r);
    bool editing = d.view_kind == ViewKind::Markdown && d.is_editing;
    if (!editing) {
        ui::Div view = ui::div().id("document-view").size_full().overflow_hidden();
        if (d.view_kind == ViewKind::Markdown) view.child(render_preview_mode_view(w, cx));
        return view;
    }
    ui::Div editor = ui::div()
                         .id("note-editor")
                         .size_full()
                         .flex_col()
                         .overflow_y_scroll()
                         .track_scroll(d.editor_scroll)
                         .child(d.editor.entity);
    if (!d.split_preview) return editor;
    return ui::div()
        .id("split-view")
        .size_full()
        .flex_row()
        .child(std::move(editor).w(ui::relative(0.5)))
        .child(ui::div()
                   .id("split-preview")
                   .flex_1()
                   .min_w(ui::px(0))
                   .h_full()
                   .child(render_preview_mode_view(w, cx)));
}

}  // namespace ombrix::app
