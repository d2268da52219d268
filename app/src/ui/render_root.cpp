// The root frame: header, body row with the sidebars and the editor column,
// the overlays in their fixed order and the toast stack on top. Regions
// whose content comes from other parts of the window are drawn as boxes of
// their size and colour.

#include <fmt/format.h>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/actions.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

struct Colors {
    ThemePalette palette;
    ui::Rgba operator()(uint32_t hex) const { return ui::rgb(palette.map_hex(hex)); }
};

ui::Div region_box(std::string id) {
    return ui::div().id(std::move(id));
}

ui::Div render_header(const Colors& c) {
    return region_box("global-header")
        .w_full()
        .h(ui::px(40))
        .flex_shrink_0()
        .px(ui::px(12))
        .bg(c(0x11111b))
        .border_b_1()
        .border_color(c(0x313244));
}

ui::Div render_left_sidebar(const AppWindow& w, const Colors& c) {
    return region_box("left-sidebar")
        .w(ui::px(w.left_sidebar_width))
        .h_full()
        .flex_shrink_0()
        .flex_col()
        .bg(c(0x11111b))
        .border_r_1()
        .border_color(c(0x313244));
}

ui::Div render_right_sidebar(const AppWindow& w, const Colors& c) {
    return region_box("right-sidebar")
        .w(ui::px(w.right_sidebar_width))
        .h_full()
        .flex_shrink_0()
        .flex_col()
        .bg(c(0x11111b))
        .border_l_1()
        .border_color(c(0x313244));
}

ui::Div resizer(std::string id, bool column, uint32_t hover_hex, const Colors& c) {
    ui::Rgba hover = c(hover_hex);
    ui::Div d = region_box(std::move(id));
    if (column) {
        d.w(ui::px(4)).h_full().flex_shrink_0().cursor(ui::CursorStyle::ResizeColumn);
    } else {
        d.w_full().h(ui::px(4)).flex_shrink_0().cursor(ui::CursorStyle::ResizeRow);
    }
    return std::move(d).bg(c(0x181825)).hover([hover](ui::StyleBuilder& s) { s.bg(hover); });
}

ui::Div render_tab_strip(const Colors& c) {
    return region_box("tab-strip")
        .w_full()
        .h(ui::px(38))
        .flex_shrink_0()
        .bg(c(0x11111b))
        .border_b_1()
        .border_color(c(0x313244));
}

ui::Div render_toolbar(const Colors& c) {
    return region_box("top-toolbar")
        .w_full()
        .h(ui::px(38))
        .flex_shrink_0()
        .px(ui::px(12))
        .bg(c(0x181825))
        .border_b_1()
        .border_color(c(0x313244));
}

ui::Div render_status_bar(const AppWindow& w, const Colors& c) {
    return region_box("status-bar")
        .w_full()
        .h(ui::px(24))
        .flex_shrink_0()
        .px(ui::px(12))
        .flex_row()
        .items_center()
        .justify_between()
        .bg(c(0x11111b))
        .border_t_1()
        .border_color(c(0x313244))
        .text_size(ui::px(12))
        .child(ui::div()
                   .flex_row()
                   .items_center()
                   .gap(ui::px(12))
                   .child(ui::div()
                              .id("status-message")
                              .text_color(c(0x6c7086))
                              .whitespace_nowrap()
                              .child(ui::text(w.status_message))));
}

ui::Div render_editor_area(const AppWindow& w, const Colors& c) {
    ui::Div area =
        region_box("editor-area").relative().flex_1().w_full().h_full().overflow_hidden();
    if (w.show_graph_view) {
        area.child(
            region_box("graph-board").size_full().bg(c(0x11111b)).track_focus(w.graph_board.focus));
    } else {
        bool editing = w.view_kind == 0 && w.is_editing;
        ui::Div view = region_box(editing ? "note-editor" : "document-view").size_full();
        if (editing) {
            view.flex_col()
                .overflow_y_scroll()
                .track_scroll(w.editor_scroll)
                .child(w.editor.entity);
        } else {
            view.overflow_hidden();
        }
        area.child(region_box("pane-group").size_full().flex_col().child(std::move(view)));
    }
    if (w.hover_preview) {
        area.child(region_box("hover-preview-card")
                       .absolute()
                       .right(ui::px(16))
                       .bottom(ui::px(16))
                       .w(ui::px(320))
                       .h(ui::px(180))
                       .bg(c(0x181825))
                       .border_1()
                       .border_color(c(0x313244))
                       .rounded(ui::px(8)));
    }
    return area;
}

ui::Div render_terminal_drawer(AppWindow& w, const Colors& c, Cx& cx) {
    float height = w.terminal_expanded ? 540.0f : w.terminal_height;
    return region_box("terminal-drawer")
        .w_full()
        .h(ui::px(height))
        .flex_shrink_0()
        .bg(c(0x11111b))
        .border_t_1()
        .border_color(c(0x313244))
        .flex_col()
        .overflow_hidden()
        .child(resizer("terminal-resizer", false, 0x89b4fa, c)
                   .on_mouse_down(ui::MouseButton::Left,
                                  cx.listener([](AppWindow& self, const ui::MouseDownEvent& e,
                                                 ui::Window&, Cx& wcx) {
                                      wcx.stop_propagation();
                                      self.panel_resize_drag.value =
                                          PanelDrag::Terminal{e.position.y, self.terminal_height};
                                      wcx.notify();
                                  })))
        .child(region_box("terminal-panel").flex_1().w_full().h_full().overflow_hidden());
}

// One dialog drawn by the root: its flag, its id prefix and how to close it.
struct OverlaySpec {
    bool open;
    const char* prefix;
    std::optional<uint32_t> fixed_backdrop;  // black with this alpha, else the palette tint
    void (*close)(AppWindow&);
};

ui::Div render_modal(const OverlaySpec& overlay, const Colors& c, Cx& cx) {
    ui::Rgba backdrop = overlay.fixed_backdrop ? ui::rgba(*overlay.fixed_backdrop)
                                               : ui::rgba(c.palette.map_hex(0x11111b) << 8 | 0xaa);
    auto close = overlay.close;
    return ui::div()
        .id(fmt::format("{}-backdrop", overlay.prefix))
        .absolute()
        .inset_0()
        .flex()
        .items_center()
        .justify_center()
        .bg(backdrop)
        .on_scroll_wheel(
            [](const ui::ScrollWheelEvent&, ui::Window&, ui::App& app) { app.stop_propagation(); })
        .on_mouse_down(
            ui::MouseButton::Left,
            cx.listener([close](AppWindow& self, const ui::MouseDownEvent&, ui::Window&, Cx& wcx) {
                close(self);
                wcx.notify();
            }))
        .child(ui::div()
                   .id(fmt::format("{}-card", overlay.prefix))
                   .w(ui::px(560))
                   .h(ui::px(360))
                   .bg(c(0x1e1e2e))
                   .border_1()
                   .border_color(c(0x313244))
                   .rounded(ui::px(12))
                   .shadow_lg()
                   .on_mouse_down(ui::MouseButton::Left,
                                  [](const ui::MouseDownEvent&, ui::Window&, ui::App& app) {
                                      app.stop_propagation();
                                  }));
}

ui::Div render_toasts(const AppWindow& w, const Colors& c, Cx& cx) {
    ui::Div stack = ui::div()
                        .id("toast-stack")
                        .absolute()
                        .right(ui::px(24))
                        .bottom(ui::px(32))
                        .flex_col()
                        .gap(ui::rems(0.5f))
                        .items_end();
    for (const auto& toast : w.toasts) {
        ToastLook look = toast_look(toast.kind);
        uint64_t id = toast.id;
        stack.child(
            ui::div()
                .id(fmt::format("toast-pill-{}", id))
                .px(ui::rems(0.75f))
                .py(ui::rems(0.375f))
                .rounded(ui::rems(0.5f))
                .border_1()
                .border_color(c(look.accent))
                .bg(c(look.background))
                .shadow_lg()
                .flex_row()
                .items_center()
                .gap(ui::rems(0.5f))
                .text_size(ui::rems(0.75f))
                .font_weight(600)
                .text_color(c(look.text))
                .whitespace_nowrap()
                .child(ui::div().child(ui::text(look.glyph)))
                .child(ui::div().child(ui::text(toast.message)))
                .child(ui::div()
                           .id(fmt::format("dismiss-toast-{}", id))
                           .ml(ui::rems(0.25f))
                           .px(ui::rems(0.25f))
                           .rounded(ui::rems(0.25f))
                           .cursor_pointer()
                           .text_size(ui::rems(0.75f))
                           .text_color(c(0xa6adc8))
                           .hover([hover = c(0x313244)](ui::StyleBuilder& s) { s.bg(hover); })
                           .on_click(cx.listener(
                               [id](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& wcx) {
                                   wcx.stop_propagation();
                                   dismiss_toast(self.toasts, id);
                                   wcx.notify();
                               }))
                           .child(ui::text("✕"))));
    }
    return stack;
}

}  // namespace

ui::AnyElement AppWindow::render(ui::Window& window, ui::Context<AppWindow>& cx) {
    if (focus_kept_on_click) {
        // A click on the background focused the root; focus stays where it was.
        if (window.focused() == focus_handle.id()) window.focus(*focus_kept_on_click);
        focus_kept_on_click.reset();
    }
    sync_window_focus(window);
    refresh_right_sidebar_data_if_needed();
    Colors c{palette()};

    // Body row: sidebars with their resizers around the editor column.
    ui::Div body = ui::div().id("body-row").flex_1().w_full().overflow_hidden().flex_row();
    if (left_sidebar_open) {
        body.child(render_left_sidebar(*this, c))
            .child(resizer("left-sidebar-resizer", true, 0x89b4fa, c)
                       .on_mouse_down(ui::MouseButton::Left,
                                      cx.listener([](AppWindow& self, const ui::MouseDownEvent& e,
                                                     ui::Window&, Cx& wcx) {
                                          wcx.stop_propagation();
                                          self.panel_resize_drag.value = PanelDrag::LeftSidebar{
                                              e.position.x, self.left_sidebar_width};
                                          wcx.notify();
                                      })));
    }
    ui::Div column = ui::div()
                         .id("editor-column")
                         .flex_1()
                         .w_full()
                         .h_full()
                         .overflow_hidden()
                         .flex_col()
                         .bg(c(0x1e1e2e))
                         .child(render_tab_strip(c))
                         .child(render_toolbar(c))
                         .child(render_editor_area(*this, c));
    if (terminal_open) column.child(render_terminal_drawer(*this, c, cx));
    column.child(render_status_bar(*this, c));
    body.child(std::move(column));
    if (right_sidebar_open) {
        body.child(resizer("right-sidebar-resizer", true, 0xcba6f7, c)
                       .on_mouse_down(ui::MouseButton::Left,
                                      cx.listener([](AppWindow& self, const ui::MouseDownEvent& e,
                                                     ui::Window&, Cx& wcx) {
                                          wcx.stop_propagation();
                                          self.panel_resize_drag.value = PanelDrag::RightSidebar{
                                              e.position.x, self.right_sidebar_width};
                                          wcx.notify();
                                      })))
            .child(render_right_sidebar(*this, c));
    }

    ui::Div root = ui::div()
                       .id("app-root")
                       .size_full()
                       .relative()
                       .flex_col()
                       .bg(c(0x181825))
                       .text_color(c(0xcdd6f4))
                       .track_focus(focus_handle)
                       .child(render_header(c))
                       .child(std::move(body));
    root = bind_app_menu_actions(std::move(root), cx);

    // Pointer handling of the whole window: click-away, drags.
    root.on_mouse_down(
            ui::MouseButton::Left,
            cx.listener([](AppWindow& self, const ui::MouseDownEvent&, ui::Window& win, Cx& wcx) {
                self.focus_kept_on_click.reset();
                if (auto slot = self.focused_slot(win); slot && self.has_mounted_child_focus(win)) {
                    self.focus_kept_on_click = self.handle_for(*slot);
                }
                if (!self.tree_context_menu && !self.editor_context_menu &&
                    !self.preview_context_menu && !self.tab_context_menu) {
                    return;
                }
                self.tree_context_menu.reset();
                self.tree_context_target.reset();
                self.editor_context_menu.reset();
                self.preview_context_menu.reset();
                self.tab_context_menu.reset();
                wcx.notify();
            }))
        .on_mouse_move(cx.listener([](AppWindow& self, const ui::MouseMoveEvent& e, ui::Window& win,
                                      Cx& wcx) {
            if (!self.panel_resize_drag.active()) return;
            PanelSizes sizes{self.left_sidebar_width,   self.right_sidebar_width,
                             self.terminal_height,      self.left_sidebar_open,
                             self.right_sidebar_open,   self.terminal_open,
                             win.viewport_size().width, win.viewport_size().height};
            auto split = apply_drag_step(self.panel_resize_drag, e.position.x, e.position.y, sizes);
            self.left_sidebar_width = sizes.left_sidebar_width;
            self.right_sidebar_width = sizes.right_sidebar_width;
            self.terminal_height = sizes.terminal_height;
            if (split)
                self.workspace.center_panes.adjust_split_ratio(split->split_id, split->ratio);
            wcx.notify();
        }))
        .on_key_down(
            cx.listener([](AppWindow& self, const ui::KeyDownEvent& e, ui::Window& win, Cx& wcx) {
                if (self.handle_key_down(e, win, wcx)) wcx.stop_propagation();
            }))
        .on_mouse_up(ui::MouseButton::Left, cx.listener([](AppWindow& self, const ui::MouseUpEvent&,
                                                           ui::Window&, Cx& wcx) {
            self.preview_dragging = false;
            self.focus_kept_on_click.reset();
            if (!self.panel_resize_drag.active()) return;
            self.panel_resize_drag = PanelDrag{};
            self.persist_app_state();
            wcx.notify();
        }));

    // Overlays, in stacking order. Context menus and dialogs whose content
    // comes later are drawn as their frames.
    const OverlaySpec dialogs[] = {
        {rename_target.has_value(), "rename-modal", std::nullopt,
         [](AppWindow& s) { s.rename_target.reset(); }},
        {move_target.has_value(), "move-modal", std::nullopt,
         [](AppWindow& s) { s.move_target.reset(); }},
        {search_modal_open, "search-modal", std::nullopt,
         [](AppWindow& s) { s.search_modal_open = false; }},
        {palette_open, "command-palette", std::nullopt,
         [](AppWindow& s) { s.palette_open = false; }},
        {template_modal_open, "template-modal", std::nullopt,
         [](AppWindow& s) { s.template_modal_open = false; }},
        {settings_open, "settings-modal", std::nullopt,
         [](AppWindow& s) { s.settings_open = false; }},
        {vault_switcher_open, "vault-switcher", std::nullopt,
         [](AppWindow& s) { s.vault_switcher_open = false; }},
        {trash_modal_open, "trash-modal", 0x00000099u,
         [](AppWindow& s) { s.trash_modal_open = false; }},
        {tag_rename_source.has_value(), "tag-rename", 0x00000088u,
         [](AppWindow& s) { s.tag_rename_source.reset(); }},
        {stats_modal_open, "stats-modal", std::nullopt,
         [](AppWindow& s) { s.stats_modal_open = false; }},
        {snapshot_modal_open, "snapshot-modal", std::nullopt,
         [](AppWindow& s) { s.snapshot_modal_open = false; }},
        {slides_open, "slides-modal", std::nullopt, [](AppWindow& s) { s.slides_open = false; }},
        {marketplace_open, "marketplace-modal", std::nullopt,
         [](AppWindow& s) { s.marketplace_open = false; }},
        {plugin_preferences_open, "plugin-prefs", std::nullopt,
         [](AppWindow& s) { s.plugin_preferences_open = false; }},
        {password_dialog_open, "e2ee-modal", std::nullopt,
         [](AppWindow& s) { s.password_dialog_open = false; }},
        {delete_target.has_value(), "delete-confirm", std::nullopt,
         [](AppWindow& s) { s.delete_target.reset(); }},
        {quick_capture_open, "quick-capture", std::nullopt,
         [](AppWindow& s) { s.quick_capture_open = false; }},
        {shortcuts_open, "shortcuts-modal", 0x000000aau,
         [](AppWindow& s) { s.shortcuts_open = false; }},
    };
    for (const auto& overlay : dialogs) {
        if (overlay.open) root.child(render_modal(overlay, c, cx));
    }
    if (!toasts.empty()) root.child(render_toasts(*this, c, cx));
    return ui::AnyElement(std::move(root));
}

}  // namespace ombrix::app
