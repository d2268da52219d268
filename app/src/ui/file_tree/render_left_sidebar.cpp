// The file-explorer sidebar.
//
// Sections: header · filter bar · bookmarks · tree area · footer.

#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/dialogs/trash/trash_state.hpp"
#include "ui/file_tree/render_left_sidebar.hpp"

#include <fmt/core.h>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/file_tree/render_tree_row.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The root new-item menu, opened by the new-item button and the bare tree area.
TreeContextMenuState root_menu_at(const AppWindow& w, float x, float y, const ui::Window& window) {
    // The target is the root itself and counts as a folder, so new entries go inside it. The
    // viewport size is stored with the position because place_context_menu works from this state
    // alone, without a window.
    return {.target = w.vault.root(),
            .x = x,
            .y = y,
            .target_is_folder = true,
            .root_menu = true,
            .viewport_width = window.viewport_size().width,
            .viewport_height = window.viewport_size().height};
}

// ---- header ----

ui::Div tool_button(std::string id, std::string label, ui::Rgba text, ui::Rgba bg, ui::Rgba hover) {
    // Returned by value so that each caller can chain its own handler and override a style, as the
    // new-item button does with its padding. The hover colour is captured by value because the
    // style callback can run after this function has returned.
    return ui::div()
        .id(std::move(id))
        .py(ui::px(2))
        .px(ui::px(3))
        .rounded(ui::px(6))
        .text_size(ui::px(12))
        .text_color(text)
        .bg(bg)
        .cursor_pointer()
        .whitespace_nowrap()
        .hover([hover](ui::StyleBuilder& s) { s.bg(hover); })
        .child(ui::text(std::move(label)));
}

// Draws from the state as it is now; the handlers capture nothing and receive the window's state
// as self when clicked. The filter, sort and fold buttons take their colours or labels from that
// state, so a handler that changes it needs a redraw to show the change.
ui::Div render_header(const AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const FileTreeState& t = *w.tree;
    auto tools =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::px(1))
            .flex_shrink_0()
            .child(tool_button("sidebar-reveal-active-btn", "📍", r.success, r.chrome, r.border)
                       .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { reveal_active_file_in_tree(self, c); })))
            .child(
                tool_button("sidebar-filter-btn", "🔍", t.show_tree_filter ? r.panel : r.text_muted,
                            t.show_tree_filter ? r.accent : r.chrome, r.border)
                    .on_click(
                        cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window& window,
                                       Cx& c) { toggle_file_tree_filter(self, &window, c); })))
            .child(
                tool_button("sidebar-sort-btn", t.file_tree_sort_desc ? "Z↑" : "A↓",
                            t.file_tree_sort_desc ? r.accent_alt : r.text_muted, r.chrome, r.border)
                    .on_click(
                        cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                            // Flipping the flag is enough: the row cache is keyed by the sort
                            // flag, so the next draw builds the rows in the new order without an
                            // explicit invalidate.
                            self.tree->file_tree_sort_desc = !self.tree->file_tree_sort_desc;
                            c.notify();
                        })))
            .child(tool_button("sidebar-collapse-all-btn", t.collapsed_folders.empty() ? "⊟" : "⊞",
                               r.text_muted, r.chrome, r.border)
                       .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { toggle_collapse_all_folders(self, c); })))
            .child(tool_button("sidebar-random-note-btn", "🎲", r.warning, r.chrome, r.border)
                       .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { open_random_note(self, c); })))
            .child(tool_button("sidebar-new-menu-btn",
                               std::string(w.appearance->i18n.t("sidebar.left.new_btn")), r.success,
                               r.border, r.border_strong)
                       .px(ui::px(6))
                       .font_weight(uint16_t{700})
                       .on_mouse_down(ui::MouseButton::Left,
                                      cx.listener([](AppWindow& self, const ui::MouseDownEvent& e,
                                                     ui::Window& window, Cx& c) {
                                          // Keeps this press from travelling on to handlers of the
                                          // elements around the button.
                                          c.stop_propagation();
                                          // The menu is anchored 14 px below the pointer, so a
                                          // press at y = 20 asks for y = 34. This is why the
                                          // button listens for the mouse press, which carries the
                                          // position used here. place_context_menu then works out
                                          // the final place from the stored point and window size.
                                          self.tree->tree_context_menu = root_menu_at(
                                              self, e.position.x, e.position.y + 14, window);
                                          // Set together with the menu, so that the context target
                                          // and the menu's own target name the same entry.
                                          self.tree->tree_context_target = self.vault.root();
                                          c.notify();
                                      })));
    // The bar has a fixed height and does not shrink, so a short window takes space from the tree
    // instead. The tools do not shrink either; the title has a minimum width of zero and is
    // truncated first.
    return ui::div()
        .h(ui::px(38))
        .flex_shrink_0()
        .px(ui::px(10))
        .border_b_1()
        .border_color(r.border)
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::px(6))
        // The title gives way to the buttons in a narrow sidebar.
        .child(ui::div()
                   .id("sidebar-title")
                   .text_size(ui::px(12))
                   .font_weight(uint16_t{700})
                   .text_color(r.text_muted)
                   .flex_shrink()
                   .min_w(ui::px(0))
                   .truncate()
                   .child(ui::text(std::string(w.appearance->i18n.t("sidebar.left.title")))))
        .child(std::move(tools));
}

// ---- filter bar ----

ui::Div render_filter_bar(const AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // This bar is drawn only while the filter is shown, so its clear button can call the same
    // toggle as the header: from here it hides the bar, which also empties the input. Clearing the
    // text and closing the bar are therefore one step.
    return ui::div()
        .flex_shrink_0()
        .py(ui::px(6))
        .px(ui::px(8))
        .border_b_1()
        .border_color(r.border)
        .bg(r.chrome)
        .flex_row()
        .items_center()
        .gap(ui::px(4))
        .child(ui::div()
                   .id("sidebar-filter-input")
                   .flex_grow()
                   .flex_shrink()
                   .flex_basis(ui::px(0))
                   .h(ui::px(28))
                   .rounded(ui::px(4))
                   .border_1()
                   .border_color(r.border_strong)
                   .bg(r.panel)
                   // The input's line in the middle, its padding cut evenly.
                   .flex_col()
                   .justify_center()
                   .overflow_hidden()
                   .child(w.tree->tree_filter_input.entity))
        .child(
            ui::div()
                .id("sidebar-filter-clear-btn")
                .py(ui::px(4))
                .px(ui::px(6))
                .rounded(ui::px(4))
                .bg(r.border)
                .hover([bg = r.border_strong](ui::StyleBuilder& s) { s.bg(bg); })
                .text_size(ui::px(12))
                .text_color(r.text)
                .cursor_pointer()
                .child(ui::text("✕"))
                .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window& window,
                                         Cx& c) { toggle_file_tree_filter(self, &window, c); })));
}

// ---- bookmarks ----

ui::Div render_bookmarks(const AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // The caller adds this section only when there are bookmarks, so the heading never shows a
    // count of zero. The section does not shrink: each bookmark takes its height from the tree
    // below.
    ui::Div section = ui::div()
                          .flex_shrink_0()
                          .py(ui::px(6))
                          .px(ui::px(8))
                          .border_b_1()
                          .border_color(r.border)
                          .flex_col()
                          .gap(ui::px(4))
                          .child(ui::div()
                                     .px(ui::px(4))
                                     .text_size(ui::px(12))
                                     .font_weight(uint16_t{700})
                                     .text_color(r.warning)
                                     .child(ui::text(w.appearance->i18n.tf(
                                         "sidebar.left.bookmarks",
                                         {{"count", std::to_string(w.tree->bookmarks.size())}}))));
    for (const fs::path& mark : w.tree->bookmarks) {
        // A path without a final name, such as a bare root, gets the fallback label.
        std::string label = core::file_name_utf8(mark).value_or("Bookmark");
        ui::Div row = ui::div()
                          .id("bookmark-" + core::to_valid_utf8(mark.native()))
                          .py(ui::px(4))
                          .px(ui::px(8))
                          .rounded(ui::px(6))
                          .cursor_pointer()
                          .text_size(ui::px(12))
                          .text_color(r.text_strong)
                          .whitespace_nowrap()
                          .overflow_hidden()
                          .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                          .child(ui::text(fmt::format("★ {}", label)));
        // The row of the open document is highlighted. The paths are compared as written, without
        // resolving links or "..", and an empty path means that no document is open.
        if (!w.doc->path.empty() && mark == w.doc->path) row.bg(r.border_strong);
        // The path is copied into the handler, because the bookmark list may change between this
        // draw and the click.
        section.child(std::move(row).on_click(
            cx.listener([mark](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                // Asked on the click, not on every frame: what the path is now.
                const vault::NodeType kind = vault::node_type_from_path(mark);
                if (kind == vault::NodeType::Folder) {
                    // Unfolds this folder only; a folded parent stays folded and can still hide
                    // it. When the folder is not folded, erase changes nothing.
                    self.tree->collapsed_folders.erase(mark);
                    // Folds are not part of the cache key, so without this the next draw would
                    // reuse the rows built while the folder was folded.
                    self.tree->tree_rows_cache.invalidate();
                    c.notify();
                } else {
                    open_file_by_path_internal(self, mark, kind, c);
                }
            })));
    }
    return section;
}

// ---- tree area ----

ui::Div render_tree_area(const AppWindow& w, const TreeRows& rows, const std::string& filter,
                         const ThemeRoles& r, Cx& cx) {
    // Takes the height left over by the other sections. The zero basis and zero minimum height let
    // it become smaller than its content, which the list inside then scrolls. A right press in
    // this area opens the root menu.
    ui::Div area = ui::div()
                       .id("sidebar-file-tree")
                       .flex_grow()
                       .flex_shrink()
                       .flex_basis(ui::px(0))
                       .w_full()
                       .min_h(ui::px(0))
                       .overflow_hidden()
                       .py(ui::px(4))
                       .px(ui::px(6))
                       .on_mouse_down(ui::MouseButton::Right,
                                      cx.listener([](AppWindow& self, const ui::MouseDownEvent& e,
                                                     ui::Window& window, Cx& c) {
                                          // The menu opens right at the pointer here, with no
                                          // offset, since there is no button to keep clear of.
                                          self.tree->tree_context_menu = root_menu_at(
                                              self, e.position.x, e.position.y, window);
                                          self.tree->tree_context_target = self.vault.root();
                                          c.notify();
                                      }));
    if (!rows->empty()) {
        // The row callback is stored in the element, so it holds the window's state weakly and
        // does not keep it alive.
        auto weak = cx.weak_entity();
        // Worked out once per draw from the kept path, so the highlight follows the entry when
        // rows are added or removed above it.
        std::optional<size_t> selected = selected_tree_index(*w.tree, rows);
        fs::path open = w.doc->path;
        // The callback runs after this function has returned, so it needs its own copies of the
        // open path and the colours; capturing r by reference would leave it dangling. The rows
        // are captured as a shared handle, which keeps this draw's list alive even if the cache is
        // dropped meanwhile.
        ThemeRoles roles = r;
        // The list asks only for the rows in view, so a large vault does not build an element for
        // each entry. It relies on one common row height to turn a scroll offset into an index, so
        // render_file_tree_row must keep its rows equally high.
        area.child(ui::uniform_list(
                       "file-tree-list", rows->size(),
                       [rows, selected, open, roles, weak](size_t first, size_t last, ui::Window&,
                                                           ui::App&) {
                           std::vector<ui::AnyElement> out;
                           out.reserve(last - first);
                           // The range is half open and also bounded by the row count: asked for
                           // 10 to 25 with 20 rows, it builds 10 to 19. The index i is the
                           // position in the whole list, which is what the selection is compared
                           // with.
                           for (size_t i = first; i < last && i < rows->size(); ++i) {
                               const VisibleTreeRow& row = (*rows)[i];
                               // Open and selected are separate marks, and a row can carry both.
                               // An empty selection compares unequal to every index, so no row is
                               // marked then.
                               TreeRowLook look{.open = !open.empty() && row.path == open,
                                                .selected = selected == i};
                               out.emplace_back(render_file_tree_row(row, i, look, roles, weak));
                           }
                           return out;
                       })
                       .size_full()
                       .track_scroll(w.tree->tree_scroll));
    } else if (!filter.empty()) {
        // Reached only when a filter is set and no row is left. An empty tree without a filter
        // shows a bare area, which still answers the right press.
        area.child(
            ui::div()
                .id("sidebar-empty-filter")
                .py(ui::px(16))
                .flex()
                .justify_center()
                .text_size(ui::px(12))
                .text_color(r.text_faint)
                .child(ui::text(std::string(w.appearance->i18n.t("sidebar.left.empty_filter")))));
    }
    return area;
}

// ---- footer ----

ui::Div footer_button(std::string id, std::string label, ui::Rgba text, ui::Rgba bg,
                      ui::Rgba hover) {
    // Built like tool_button but with wider padding; the id, label and colours come from the
    // caller, which chains the click handler.
    return ui::div()
        .id(std::move(id))
        .py(ui::px(4))
        .px(ui::px(8))
        .rounded(ui::px(6))
        .bg(bg)
        .hover([hover](ui::StyleBuilder& s) { s.bg(hover); })
        .text_size(ui::px(12))
        .text_color(text)
        .cursor_pointer()
        .whitespace_nowrap()
        .child(ui::text(std::move(label)));
}

// The vault switcher takes the free width and clips a long vault name, while the buttons beside it
// stay on one line.
ui::Div render_footer(const AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Two cases lead to the fallback name: a root without a file name, and one whose name comes
    // back empty, which value_or does not catch.
    std::string vault_name = core::file_name_utf8(w.vault.root()).value_or("Vault");
    if (vault_name.empty()) vault_name = "Vault";
    // Read once, so the number and the colours agree: at zero the button is faint, otherwise it
    // takes the danger colour on a darker or stronger background role.
    size_t trash = w.vault.trash_count();
    return ui::div()
        .flex_shrink_0()
        .py(ui::px(8))
        .px(ui::px(10))
        .border_t_1()
        .border_color(r.border)
        .bg(r.panel)
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::px(4))
        .child(ui::div()
                   .id("vault-switcher-btn")
                   .flex_grow()
                   .flex_shrink()
                   .flex_basis(ui::px(0))
                   .py(ui::px(4))
                   .px(ui::px(8))
                   .rounded(ui::px(6))
                   .bg(r.chrome)
                   .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                   .cursor_pointer()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .overflow_hidden()
                   .text_size(ui::px(12))
                   .text_color(r.text)
                   .font_weight(uint16_t{500})
                   .whitespace_nowrap()
                   .child(ui::text(fmt::format("🪐 {}", vault_name)))
                   .child(ui::div().text_color(r.text_faint).child(ui::text("▾")))
                   .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window& win,
                                            Cx& c) { open_vault_switcher(self, &win, c); })))
        .child(footer_button("open-trash-btn", fmt::format("🗑️ {}", trash),
                             trash == 0 ? r.text_faint : r.danger, trash == 0 ? r.chrome : r.border,
                             r.border_strong)
                   .on_click(
                       cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                           // Opening a dialog from the footer means setting its flag and asking
                           // for a redraw; the flag alone would not show until something else
                           // caused one.
                           self.trash->trash_modal_open = true;
                           c.notify();
                       })))
        .child(footer_button("sidebar-stats-btn", "📊", r.teal, r.chrome, r.border)
                   .on_click(
                       cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                           // The graph indexes the vault before the flag is set, so the dialog is
                           // first drawn after this call. The order matters if the dialog is to
                           // count from the new index.
                           self.graph.index_vault(self.vault);
                           self.stats->stats_modal_open = true;
                           c.notify();
                       })))
        .child(footer_button("sidebar-settings-btn", "⚙️", r.text_muted, r.chrome, r.border)
                   .on_click(
                       cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                           self.settings->settings_open = true;
                           c.notify();
                       })));
}

}  // namespace

// Rebuilds the whole sidebar from the window's state on each draw. The children are added in the
// order they appear from top to bottom, so the header comes first and the two optional sections go
// between it and the tree.
ui::Div render_left_sidebar(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Taken once and used for both the rows and the empty-result message, so the two cannot
    // disagree within a draw. It is empty while the filter bar is hidden, whatever the input
    // holds.
    std::string filter = tree_filter_text(w, cx.app());
    // This is the step that needs a mutable window, since it may refill the row cache. When the
    // tree, filter and sort flag are unchanged, the cached rows are reused and a redraw costs no
    // new walk of the tree.
    TreeRows rows = visible_tree_rows(w, filter);
    ui::Div sidebar = ui::div()
                          .id("left-sidebar")
                          .w(ui::px(w.chrome->left_sidebar_width))
                          .h_full()
                          .flex_shrink_0()
                          .flex_col()
                          .bg(r.panel)
                          .border_r_1()
                          .border_color(r.border)
                          .child(render_header(w, r, cx));
    // These calls add to sidebar in place. A hidden filter bar or an empty bookmark list adds no
    // element at all, so neither leaves a border or padding behind.
    if (w.tree->show_tree_filter) sidebar.child(render_filter_bar(w, r, cx));
    if (!w.tree->bookmarks.empty()) sidebar.child(render_bookmarks(w, r, cx));
    return std::move(sidebar)
        .child(render_tree_area(w, rows, filter, r, cx))
        .child(render_footer(w, r, cx));
}

}  // namespace ombrix::app
