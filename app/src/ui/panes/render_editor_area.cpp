#include "ui/panes/render_editor_area.hpp"

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/preview/render_preview.hpp"

namespace ombrix::app {

ui::Div render_editor_area(AppWindow& w, const ThemeRoles& r, ui::Context<AppWindow>& cx) {
    ui::Div area =
        ui::div().id("editor-area").relative().flex_1().w_full().h_full().overflow_hidden();
    if (w.graph_view.show_graph_view) {
        area.child(ui::div()
                       .id("graph-board")
                       .size_full()
                       .bg(r.panel)
                       .track_focus(w.graph_view.graph_board_focus));
    } else {
        DocumentState& d = w.doc;
        bool editing = d.view_kind == ViewKind::Markdown && d.is_editing;
        ui::Div view = ui::div().id(editing ? "note-editor" : "document-view").size_full();
        if (editing) {
            view.flex_col()
                .overflow_y_scroll()
                .track_scroll(d.editor_scroll)
                .child(d.editor.entity);
        } else {
            view.overflow_hidden();
            if (d.view_kind == ViewKind::Markdown) view.child(render_preview_mode_view(w, cx));
        }
        if (editing && d.split_preview) {
            view = ui::div()
                       .id("split-view")
                       .size_full()
                       .flex_row()
                       .child(std::move(view).w(ui::relative(0.5)))
                       .child(ui::div()
                                  .id("split-preview")
                                  .flex_1()
                                  .min_w(ui::px(0))
                                  .h_full()
                                  .child(render_preview_mode_view(w, cx)));
        }
        area.child(ui::div().id("pane-group").size_full().flex_col().child(std::move(view)));
    }
    if (w.nav.hover_preview) {
        area.child(ui::div()
                       .id("hover-preview-card")
                       .absolute()
                       .right(ui::px(16))
                       .bottom(ui::px(16))
                       .w(ui::px(320))
                       .h(ui::px(180))
                       .bg(r.chrome)
                       .border_1()
                       .border_color(r.border)
                       .rounded(ui::px(8)));
    }
    return area;
}

}  // namespace ombrix::app
