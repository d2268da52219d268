/*
 * Builds the editor area with either the graph board or the tree of panes in it, as the graph
 * view's flag says. The hover card is added after that content, and only while a hover preview is
 * set.
 */
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/panes/render_editor_area.hpp"

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/graph_board/render_graph_board.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/navigation/render_hover_card.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/panes/render_pane_group.hpp"

namespace ombrix::app {

ui::Div render_editor_area(AppWindow& w, float width, const ThemeRoles& r,
                           ui::Context<AppWindow>& cx) {
    ui::Div area =
        ui::div().id("editor-area").relative().flex_1().w_full().h_full().overflow_hidden();
    if (w.graph_view->show_graph_view) {
        area.child(render_graph_board(w, cx));
    } else {
        // A hidden board keeps no picture of itself.
        w.graph_view->board_picture.reset();
        // Only the pixel width is passed down; the other share fields keep their defaults. The
        // panes derive their own widths from it to fit their headers.
        area.child(ui::div()
                       .id("pane-group")
                       .size_full()
                       .flex_col()
                       .child(render_pane_group(w, w.panes->workspace.center_panes,
                                                {.area_width = width}, r, cx)));
    }
    if (w.nav->hover_preview) area.child(render_hover_card(w, r, cx));
    return area;
}

}  // namespace ombrix::app
