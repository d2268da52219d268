// The tab strip: history buttons, the active pane's tabs with their move,
// pin and close buttons, and the new-note, close-others and split buttons.

#include <fmt/core.h>

#include <algorithm>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_look.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/chrome/tab_strip/tab_strip_model.hpp"
#include "ui/chrome/tab_strip/tab_window.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// A long title ends in an ellipsis at this width, so a few tabs fit.
constexpr float kTabTitleMaxWidth = 180;

// `enabled` changes only the look: a disabled button is dim and has no hover. The caller attaches
// the click handler in both cases.
ui::Div nav_button(std::string id, std::string glyph, bool enabled, const ThemeRoles& r) {
    ui::Div b = ui::div()
                    .id(std::move(id))
                    .px(ui::px(6))
                    .py(ui::px(4))
                    .rounded(ui::px(4))
                    .text_size(ui::px(12))
                    .flex_shrink_0()
                    .text_color(enabled ? r.text : r.border_strong);
    if (enabled) b.cursor_pointer().hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); });
    return std::move(b).child(ui::text(std::move(glyph)));
}

// A small button inside a tab: its press never reaches the tab.
ui::Div tab_button(std::string id, std::string glyph, ui::Rgba text, HoverLook hover, float pad_x,
                   bool pointer) {
    ui::Div b = chrome_chip(std::move(id), text, hover, pad_x, 0, 4);
    if (!pointer) b.cursor(ui::CursorStyle::Arrow);
    return std::move(b)
        .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                 ui::App& app) { app.stop_propagation(); })
        .child(ui::text(std::move(glyph)));
}

// Used both as the list's flex gap and in the sums of tab positions below. The two must agree, or
// scrolling and the choice of shown tabs would be off by a little more with each tab.
constexpr float kTabGap = 6;
// Part of the key under which widths are remembered. The tabs themselves are drawn at 12 px, so a
// change to one needs the same change to the other.
constexpr float kTabTextSize = 12;

// One bit per button, so that each set of buttons gives its own width key: move right and close
// alone, for example, make 2 + 8 = 10.
uint32_t packed_buttons(const TabButtons& b) {
    return (b.move_left ? 1u : 0u) | (b.move_right ? 2u : 0u) | (b.pin ? 4u : 0u) |
           (b.close ? 8u : 0u);
}

// A blank of the width of the tabs it stands for.
ui::Div tab_space(std::string id, float width) {
    // Must not shrink: the flex row would otherwise squeeze the blank, and the real tabs beside it
    // would shift out of their scroll position.
    return ui::div().id(std::move(id)).w(ui::px(width)).h(ui::px(1)).flex_shrink_0();
}

}  // namespace

// Works in passes. The first takes the look and width of every tab, built or not; then a newly
// active tab is scrolled into view, the range to show is chosen from the resulting offset, and
// only that range is built. The list is then set between the history buttons and the strip's other
// buttons. Click handlers carry the tab's index as it was when the frame was built.
ui::Div render_tab_strip(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Gives the reference below something lasting to bind to when there is no active pane; n is
    // then 0 and the loops do nothing.
    static const std::vector<workspace::TabItem> kNoTabs;
    const workspace::Pane* pane = w.panes->workspace.active_pane();
    const std::vector<workspace::TabItem>& tabs = pane ? pane->items : kNoTabs;
    size_t n = tabs.size();
    const NavigationState& nav = *w.nav;
    ActiveLookState look{.open_path = &w.doc->path,
                         .view_kind = w.doc->view_kind,
                         .graph_view = w.graph_view->show_graph_view,
                         .settings_open = w.settings->settings_open};

    // A zero basis and zero minimum width let the list take just the room the buttons leave,
    // however many tabs it holds. Without them the tabs would push the buttons out instead of
    // scrolling.
    ui::Div list = ui::div()
                       .id("tabs-strip")
                       .flex_grow()
                       .flex_shrink()
                       .flex_basis(ui::px(0))
                       .min_w(ui::px(0))
                       .h_full()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(kTabGap))
                       .overflow_x_scroll()
                       .track_scroll(w.chrome->tab_strip_scroll);

    // Only the tabs in or near the visible part of the strip are built.
    struct TabLook {
        bool encrypted;
        bool active;
        TabButtons buttons;
        std::string width_key;
    };
    // Both run parallel to `tabs` and are filled for every index, because the position of any tab
    // depends on the widths of all those before it.
    std::vector<TabLook> looks;
    std::vector<float> widths;
    looks.reserve(n);
    widths.reserve(n);
    const std::shared_ptr<TabWidthCache>& cache = w.chrome->tab_widths;
    for (size_t i = 0; i < n; ++i) {
        const workspace::TabItem& tab = tabs[i];
        const fs::path* path = tab.kind.file_path();
        // A tab without a file path counts as not encrypted, and the vault is not asked.
        bool encrypted = path && w.vault.is_file_encrypted(*path);
        TabButtons buttons = tab_buttons(i, n, tab.is_pinned);
        bool active = tab_looks_active(tab, look);
        // The key covers what can change a tab's width: title, glyph, button set, and whether it
        // is active, since an active title is bold. The measuring canvas below stores the laid-out
        // width under the same key, so later frames can work with real sizes.
        std::string key = TabWidthCache::key(tab.title, tab_glyph(tab, encrypted),
                                             packed_buttons(buttons), active, kTabTextSize);
        widths.push_back(cache->width(key, tab.title, packed_buttons(buttons)));
        looks.push_back({encrypted, active, buttons, std::move(key)});
    }
    const ui::Bounds seen = w.chrome->tab_strip_scroll.bounds();
    // A tab that opens or becomes active is scrolled into view once, moving
    // the strip the least; the user's own scrolling stays until the active
    // tab changes again. It waits for the strip's first frame (its width).
    if (pane && pane->active_index < n && seen.size.width > 0 &&
        w.chrome->tab_strip_shown_active != pane->active_index) {
        w.chrome->tab_strip_shown_active = pane->active_index;
        float left = 0;
        // Sums the tabs and gaps ahead of the active one. With widths 100 and 120 before it, the
        // active tab starts at 100 + 6 + 120 + 6 = 232; if it is 90 wide, the span to bring into
        // view is 232 to 322.
        for (size_t i = 0; i < pane->active_index; ++i) left += widths[i] + kTabGap;
        ui::ScrollHandle& strip = w.chrome->tab_strip_scroll;
        float x = ui::scroll_offset_for_item(strip.offset().x, seen.size.width, left,
                                             left + widths[pane->active_index],
                                             ui::ScrollStrategy::Nearest);
        // Changes only the horizontal offset and never lets it fall below 0, the start of the
        // strip.
        strip.set_offset({std::max(0.0f, x), strip.offset().y});
    }
    // Reads the offset again after the step above may have moved it, so the newly active tab falls
    // in the range chosen. Before the strip's first layout its width is 0, and the window's width
    // stands in so that tabs are built on the first frame too.
    TabWindow shown = visible_tab_window(
        {.widths = widths,
         .gap = kTabGap,
         .scroll_offset = w.chrome->tab_strip_scroll.offset().x,
         .viewport_width = seen.size.width > 0 ? seen.size.width : w.chrome->viewport.width,
         .margin = 200});
    // Stands in for the tabs skipped on the left, so the shown ones sit where they would if all
    // were built and the scroll offset keeps its meaning.
    if (shown.lead_width > 0) list.child(tab_space("tabs-strip-lead", shown.lead_width));
    // Where each shown tab starts in the strip's content.
    float tab_start = 0;
    for (size_t i = 0; i < shown.first && i < widths.size(); ++i) tab_start += widths[i] + kTabGap;
    const float view_left = w.chrome->tab_strip_scroll.offset().x;
    for (size_t i = shown.first; i < shown.last; ++i) {
        // A tab whose start is scrolled off the strip's left edge keeps its
        // buttons' room but does not draw them, so the edge never shows a
        // lone "×" without the title it closes.
        const bool cut_on_left = tab_start < view_left - 0.5f;
        // Moved on before the `continue` further down can skip the rest, so the next tab's start
        // is right. The half pixel in the test above absorbs rounding: a tab starting at 232 is
        // cut with the view at 240, but not at 232.3.
        tab_start += widths[i] + kTabGap;
        const workspace::TabItem& tab = tabs[i];
        const fs::path* path = tab.kind.file_path();
        // These are references into `looks`, which ends with this call; the handlers and the
        // canvas below therefore capture copies of what they need.
        const auto& [encrypted, active, buttons, width_key] = looks[i];
        // Pinned wins over active for the border. An active pinned tab is still told apart by its
        // background and bold title.
        ui::Rgba border = tab.is_pinned ? r.warning : active ? r.border_strong : r.surface_raised;
        ui::Div t =
            ui::div()
                .id(fmt::format("workspace-tab-{}", i))
                .flex_row()
                .items_center()
                .gap(ui::px(6))
                .py(ui::px(4))
                .px(ui::px(12))
                .rounded_t(ui::px(6))
                .border_1()
                .border_color(border)
                .bg(active ? r.chrome : r.panel)
                .text_size(ui::px(12))
                .whitespace_nowrap()
                .flex_shrink_0()
                .relative()
                .cursor_pointer()
                .hover([bg = r.surface_raised](ui::StyleBuilder& s) { s.bg(bg); })
                .on_click(on_chrome_click(
                    cx, [i](AppWindow& s, ui::Window&, Cx& c) { switch_tab(s, i, c); }))
                .on_mouse_down(
                    ui::MouseButton::Right,
                    cx.listener([i, title = tab.title,
                                 file = path ? std::optional<fs::path>(*path) : std::nullopt,
                                 pinned = tab.is_pinned](AppWindow& s, const ui::MouseDownEvent& e,
                                                         ui::Window&, Cx& c) {
                        // Keeps the press from going on to handlers further up.
                        c.stop_propagation();
                        // Clears the tree, editor and preview menus first, so the tab's menu does
                        // not open on top of one of them.
                        s.tree->tree_context_menu.reset();
                        s.tree->tree_context_target.reset();
                        s.doc->editor_context_menu.reset();
                        s.preview->preview_context_menu.reset();
                        // The title, path and pinned state were copied when the tab was built,
                        // because the press comes later, when the tab list may have changed. The
                        // menu is placed at the pointer.
                        s.panes->tab_context_menu =
                            TabContextMenuState{title, file, e.position.x, e.position.y, i, pinned};
                        c.notify();
                    }))
                // Measures the tab as laid out, for the windowing above.
                .child(ui::canvas(
                           [cache, key = width_key](ui::Bounds b, ui::Window&) {
                               // The canvas lies absolutely over the tab, so it takes the tab's
                               // size without adding to it. Its callback holds its own shared
                               // pointer to the cache.
                               cache->remember(key, b.size.width);
                           },
                           nullptr)
                           .absolute()
                           .inset_0())
                .child(ui::text(std::string(tab_glyph(tab, encrypted))))
                .child(ui::div()
                           .max_w(ui::px(kTabTitleMaxWidth))
                           .truncate()
                           .text_color(active ? r.text_strong : r.text_muted)
                           .font_weight(ui::FontWeight{active ? ui::FontWeight::BOLD
                                                              : ui::FontWeight::NORMAL})
                           .child(ui::text(tab.title)));
        if (cut_on_left) {
            // Has to be as wide as the real buttons, since both forms of the tab store their width
            // under the same key. The glyphs and side padding (2 for the moves, 4 for pin and
            // close) match those below, and the inner gap of 6 equals the tab's own. Change them
            // together, or the tab would change size as it crosses the edge.
            ui::Div room = ui::div().flex_row().items_center().gap(ui::px(6)).opacity(0);
            if (buttons.move_left) room.child(tab_button("", "‹", r.border_muted, {}, 2, false));
            if (buttons.move_right) room.child(tab_button("", "›", r.border_muted, {}, 2, false));
            room.child(tab_button("", "📌", r.border_muted, {}, 4, false));
            if (buttons.close) room.child(tab_button("", "×", r.text_faint, {}, 4, false));
            list.child(std::move(t).child(std::move(room)));
            continue;
        }
        if (buttons.move_left) {
            t.child(tab_button(fmt::format("move-tab-left-{}", i), "‹", r.border_muted,
                               {.bg = r.border, .text = r.text}, 2, true)
                        .on_click(on_chrome_click(cx, [i](AppWindow& s, ui::Window&, Cx& c) {
                            // The tab has a click handler of its own. If this click went on to it,
                            // switch_tab would run with index i just after the move, when another
                            // tab may stand there.
                            c.stop_propagation();
                            // The index is unsigned, so i - 1 relies on move_left not being
                            // offered for the first tab.
                            move_tab(s, i, i - 1, c);
                        })));
        }
        if (buttons.move_right) {
            t.child(tab_button(fmt::format("move-tab-right-{}", i), "›", r.border_muted,
                               {.bg = r.border, .text = r.text}, 2, true)
                        .on_click(on_chrome_click(cx, [i](AppWindow& s, ui::Window&, Cx& c) {
                            c.stop_propagation();
                            // In the same way, i + 1 relies on move_right not being offered for
                            // the last tab.
                            move_tab(s, i, i + 1, c);
                        })));
        }
        // Drawn on pinned and unpinned tabs alike; the warning colour marks a pinned one.
        t.child(tab_button(fmt::format("pin-tab-{}", i), "📌",
                           tab.is_pinned ? r.warning : r.border_muted,
                           {.bg = r.border_strong, .text = r.warning}, 4, false)
                    .on_click(on_chrome_click(cx, [i](AppWindow& s, ui::Window&, Cx& c) {
                        c.stop_propagation();
                        toggle_pin_tab(s, i, c);
                    })));
        if (buttons.close) {
            t.child(tab_button(fmt::format("close-tab-{}", i), "×", r.text_faint,
                               {.bg = r.border_strong, .text = r.danger}, 4, false)
                        .on_click(on_chrome_click(cx, [i](AppWindow& s, ui::Window&, Cx& c) {
                            // Without this the tab's own handler would then switch to index i,
                            // which may belong to the next tab once this one is closed.
                            c.stop_propagation();
                            close_tab(s, i, c);
                        })));
        }
        list.child(std::move(t));
    }
    // Keeps the content as wide as the full set of tabs, so the strip can still be scrolled to
    // those not built on the right.
    if (shown.trail_width > 0) list.child(tab_space("tabs-strip-trail", shown.trail_width));

    bool zh = prefers_chinese(w.appearance->locale);
    // The forward button compares history_index + 1 with the size rather than the index with size
    // - 1, which would wrap for an empty history. With three entries and index 2, 3 < 3 is false
    // and the button is dim.
    ui::Div strip =
        ui::div()
            .id("tab-strip")
            .w_full()
            .h(ui::px(38))
            .flex_shrink_0()
            .pt(ui::px(4))
            .px(ui::px(10))
            .bg(r.panel)
            .border_b_1()
            .border_color(r.border)
            .flex_row()
            .items_center()
            .gap(ui::px(6))
            .child(nav_button("nav-back-btn", "◀", nav.history_index > 0, r)
                       .on_click(on_chrome_click(
                           cx, [](AppWindow& s, ui::Window&, Cx& c) { go_back(s, c); })))
            .child(nav_button("nav-forward-btn", "▶", nav.history_index + 1 < nav.history.size(), r)
                       .on_click(on_chrome_click(
                           cx, [](AppWindow& s, ui::Window&, Cx& c) { go_forward(s, c); })))
            .child(std::move(list))
            .child(chrome_chip("tab-strip-new-btn", r.text_muted,
                               {.bg = r.border, .text = r.success}, 8, 4, 4)
                       .on_click(on_chrome_click(cx,
                                                 [](AppWindow& s, ui::Window& win, Cx& c) {
                                                     create_new_note_in(s, std::nullopt, &win, c);
                                                 }))
                       .child(ui::text("＋")));
    // With a single tab there is nothing else to close, so the button is left out.
    if (n >= 2) {
        strip.child(chrome_chip("top-close-other-tabs-btn", r.text_faint,
                                {.bg = r.border, .text = r.danger}, 6, 4, 4)
                        .on_click(on_chrome_click(
                            cx, [](AppWindow& s, ui::Window&, Cx& c) { close_other_tabs(s, c); }))
                        .child(ui::text("🧹")));
    }
    strip.child(chrome_chip("top-split-horiz-btn", r.success, {.bg = r.border}, 8, 4, 4)
                    .bg(r.chrome)
                    .on_click(on_chrome_click(cx,
                                              [](AppWindow& s, ui::Window&, Cx& c) {
                                                  split_active_pane(
                                                      s, workspace::SplitDirection::Horizontal, c);
                                              }))
                    .child(ui::text(zh ? "◫ 分屏" : "◫ Split")));
    return strip;
}

}  // namespace ombrix::app
