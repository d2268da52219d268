// The root frame: header, body row with the sidebars and the editor column
// (parts kept between frames while nothing they show changed), then the
// overlays of the overlay table in their order and the toast stack on top.

#include <algorithm>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/actions.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/feedback/render_toasts.hpp"
#include "ui/file_tree/render_left_sidebar.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/panes/render_editor_area.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/right_sidebar/render_right_sidebar.hpp"
#include "ui/terminal/render_terminal_drawer.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/window_parts.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Stacks the column from top to bottom: tabs, toolbar, editor area, the terminal drawer when open,
// status bar. The order of the child() calls is the order on screen, which is why the drawer is
// added between the first chain and the status bar. The width handed down is held at 0 or more,
// because render_body_row can arrive at a negative one in a narrow window.
ui::Div render_editor_column(AppWindow& w, float column_width, const ThemeRoles& r, Cx& cx) {
    ui::Div column = ui::div()
                         .id("editor-column")
                         .flex_1()
                         .w_full()
                         .h_full()
                         .overflow_hidden()
                         .flex_col()
                         .bg(r.surface)
                         .child(render_tab_strip(w, r, cx))
                         .child(render_top_toolbar(w, r, cx))
                         .child(render_editor_area(w, std::max(0.0f, column_width), r, cx));
    if (w.terminal->terminal_open) {
        column.child(render_terminal_drawer(w, std::max(0.0f, column_width), r, cx));
    }
    column.child(render_bottom_status_bar(w, r, cx));
    return column;
}

// The body row's sidebars and editor column are parts kept between frames
// (window_parts.hpp); the resizers between them are drawn each frame.
ui::Div render_body_row(AppWindow& w, float window_width, const ThemeRoles& r, Cx& cx) {
    // The editor column takes what the sidebars and their 4 px resizers leave.
    float column_width = window_width;
    // The 4 is the resizer's width. In a window of 1200 px with sidebars of 240 and 300, the
    // column gets 1200 - 244 - 304 = 652. A closed sidebar takes nothing, since its resizer is not
    // drawn either.
    if (w.chrome->left_sidebar_open) column_width -= w.chrome->left_sidebar_width + 4;
    if (w.chrome->right_sidebar_open) column_width -= w.chrome->right_sidebar_width + 4;
    ui::Div body = ui::div().id("body-row").flex_1().w_full().overflow_hidden().flex_row();
    if (w.chrome->left_sidebar_open) {
        // The colours are captured by value, so the part's closure does not depend on the local
        // `r` of AppWindow::render.
        body.child(window_part("left-sidebar", cx,
                               [r](AppWindow& self, ui::Window&, Cx& pcx) {
                                   return ui::AnyElement(render_left_sidebar(self, r, pcx));
                               }))
            .child(resizer("left-sidebar-resizer", ResizerAxis::Column, r.accent, r)
                       .on_mouse_down(ui::MouseButton::Left,
                                      cx.listener([](AppWindow& self, const ui::MouseDownEvent& e,
                                                     ui::Window&, Cx& wcx) {
                                          // Keeps the press from going on to the root's own
                                          // left-button handler, which deals with click-away and
                                          // kept focus.
                                          wcx.stop_propagation();
                                          // The drag starts from the pointer's x and the sidebar's
                                          // width at the moment of the press. The root's
                                          // mouse-move handler passes this record to
                                          // apply_drag_step with each new position.
                                          self.chrome->panel_resize_drag.value =
                                              PanelDrag::LeftSidebar{
                                                  e.position.x, self.chrome->left_sidebar_width};
                                          wcx.notify();
                                      })));
    }
    body.child(
        window_part("editor-column", cx, [r, column_width](AppWindow& self, ui::Window&, Cx& pcx) {
            return ui::AnyElement(render_editor_column(self, column_width, r, pcx));
        }));
    // Mirrors the left side: the resizer comes before the sidebar, so that it lies on the edge
    // facing the editor column.
    if (w.chrome->right_sidebar_open) {
        body.child(resizer("right-sidebar-resizer", ResizerAxis::Column, r.accent_alt, r)
                       .on_mouse_down(ui::MouseButton::Left,
                                      cx.listener([](AppWindow& self, const ui::MouseDownEvent& e,
                                                     ui::Window&, Cx& wcx) {
                                          wcx.stop_propagation();
                                          self.chrome->panel_resize_drag.value =
                                              PanelDrag::RightSidebar{
                                                  e.position.x, self.chrome->right_sidebar_width};
                                          wcx.notify();
                                      })))
            .child(window_part("right-sidebar", cx, [r](AppWindow& self, ui::Window&, Cx& pcx) {
                return ui::AnyElement(render_right_sidebar(self, r, pcx));
            }));
    }
    return body;
}

// Pointer handling of the whole window: click-away, drags.
ui::Div with_root_pointer_handlers(ui::Div root, Cx& cx) {
    // The handlers sit on the root and not on the resizers, so a drag goes on when the pointer
    // leaves the thin strip where it began.
    return std::move(root)
        .on_mouse_down(
            ui::MouseButton::Left,
            cx.listener([](AppWindow& self, const ui::MouseDownEvent&, ui::Window& win, Cx& wcx) {
                // Cleared first, so a press that records nothing does not leave the handle of an
                // earlier press behind.
                self.focus_kept_on_click.reset();
                if (auto slot = self.focused_slot(win);
                    slot && self.has_mounted_child_focus(win, wcx.app())) {
                    // Remembers who had the focus before this press can move it to the root;
                    // AppWindow::render gives it back in the next frame.
                    self.focus_kept_on_click = self.handle_for(*slot);
                }
                if (close_on_click_away(self, wcx)) wcx.notify();
            }))
        .on_mouse_move(cx.listener([](AppWindow& self, const ui::MouseMoveEvent& e, ui::Window& win,
                                      Cx& wcx) {
            ChromeState& c = *self.chrome;
            // Plain pointer movement ends here, without a state change or a redraw.
            if (!c.panel_resize_drag.active()) return;
            // A working copy for one drag step. Only the two widths and the terminal height are
            // written back below; the open flags and the viewport size are input.
            PanelSizes sizes{c.left_sidebar_width,           c.right_sidebar_width,
                             self.terminal->terminal_height, c.left_sidebar_open,
                             c.right_sidebar_open,           self.terminal->terminal_open,
                             win.viewport_size().width,      win.viewport_size().height};
            auto split = apply_drag_step(c.panel_resize_drag, e.position.x, e.position.y, sizes);
            c.left_sidebar_width = sizes.left_sidebar_width;
            c.right_sidebar_width = sizes.right_sidebar_width;
            self.terminal->terminal_height = sizes.terminal_height;
            // A pane split comes back as the return value and not in `sizes`, because its ratio
            // belongs to the workspace's panes and is found by the split's id.
            if (split) {
                self.panes->workspace.center_panes.adjust_split_ratio(split->split_id,
                                                                      split->ratio);
            }
            wcx.notify();
        }))
        .on_key_down(
            cx.listener([](AppWindow& self, const ui::KeyDownEvent& e, ui::Window& win, Cx& wcx) {
                if (self.handle_key_down(e, win, wcx)) wcx.stop_propagation();
            }))
        .on_mouse_up(ui::MouseButton::Left, cx.listener([](AppWindow& self, const ui::MouseUpEvent&,
                                                           ui::Window&, Cx& wcx) {
            // This and the focus record are cleared before the drag test, since both can be set
            // while no panel is being dragged.
            self.preview->preview_drag_selecting = false;
            self.focus_kept_on_click.reset();
            if (!self.chrome->panel_resize_drag.active()) return;
            self.chrome->panel_resize_drag = PanelDrag{};
            // The new sizes are saved once, when the button is released, and not at every step of
            // the drag.
            persist_app_state(self);
            wcx.notify();
        }));
}

}  // namespace

// Settles the focus first, then starts or refreshes the data the parts draw from, and only then
// builds the element tree. The colour roles are read once and passed down, so everything built in
// this call uses the same set.
ui::AnyElement AppWindow::render(ui::Window& window, ui::Context<AppWindow>& cx) {
    if (focus_kept_on_click) {
        // A click on the background focused the root; focus stays where it was.
        if (window.focused() == focus_handle.id()) window.focus(*focus_kept_on_click);
        // Dropped even when the root did not take the focus: the record serves one frame, and a
        // later frame must not pull the focus back.
        focus_kept_on_click.reset();
    }
    // Comes after the step above, so that it works with the restored focus and not with the root's
    // short hold on it.
    sync_window_focus(window, cx.app());
    // A rescan of the tree leaves finding its encrypted files to the pool.
    scan_encrypted_in_background(*this, cx);
    // Must run before the tree is built, as the right sidebar is drawn from this data.
    refresh_right_sidebar_data_if_needed(*this);
    chrome->viewport = window.viewport_size();
    ThemeRoles r = roles();
    window.set_scrollbar_style(
        {.thumb = r.border_strong.with_alpha(0.8f), .thumb_active = r.border_muted});

    ui::Div root =
        ui::div()
            .id("app-root")
            .size_full()
            .relative()
            .flex_col()
            .bg(r.chrome)
            .text_color(r.text)
            .track_focus(focus_handle)
            .child(window_part("header", cx,
                               [r](AppWindow& self, ui::Window&, Cx& pcx) {
                                   return ui::AnyElement(render_global_header(self, r, pcx));
                               }))
            .child(render_body_row(*this, window.viewport_size().width, r, cx));
    // Both helpers take the root by value and hand it back, so the result has to be assigned again
    // before overlays are added.
    root = bind_app_menu_actions(std::move(root), cx);
    root = with_root_pointer_handlers(std::move(root), cx);

    // Entries without a render function are skipped before is_open is asked. Children added later
    // lie on top, so the table's order is the stacking order and the toasts must come after the
    // loop.
    for (const auto& overlay : overlay_table()) {
        if (overlay.render && overlay.is_open(*this, cx.app()))
            root.child(overlay.render(overlay, *this, r, cx));
    }
    if (!feedback->toasts.empty()) root.child(render_toasts(*this, r, cx));
    return ui::AnyElement(std::move(root));
}

}  // namespace ombrix::app
