// The right sidebar's frame.
//
// Sections: tab strip · filter bar · body by tab · shared small pieces.

#include "ui/right_sidebar/render_right_sidebar.hpp"

#include <algorithm>
#include <array>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/agent/render_acp_panel.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/right_sidebar/sidebar_lists.hpp"
#include "ui/right_sidebar/sidebar_tabs.hpp"
#include "ui/vault_session/background_index.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// ---- tab strip ----

struct TabButton {
    // The value a click stores in `right_panel_tab`, and the one the strip compares with it to
    // mark the selected tab.
    RightPanelTab tab;
    // Element id of the button. It points to a string literal, so a TabButton can be copied into a
    // click listener without owning any text.
    const char* id;
    // Tabs whose data a click recomputes at once; the others follow from the
    // next frame's refresh check.
    bool refreshes;
};

// The strip's tabs from left to right. A further tab also needs a case in tab_label, tab_colour
// and refresh_sidebar_data, and its own handle in `tab_scrolls`, which holds six. Outline and Ai
// do not recompute on a click; for Ai, refresh_sidebar_data has nothing to compute anyway.
constexpr std::array<TabButton, 6> kTabs{{
    {RightPanelTab::Links, "right-tab-links", true},
    {RightPanelTab::Outline, "right-tab-outline", false},
    {RightPanelTab::Tasks, "right-tab-tasks", true},
    {RightPanelTab::Tags, "right-tab-tags", true},
    {RightPanelTab::Calendar, "right-tab-calendar", true},
    {RightPanelTab::Ai, "right-tab-ai", false},
}};

// Looks the label up for the current language on each draw. `headings` matters to Outline alone:
// with 7 headings its text is formatted with a count of "7".
std::string tab_label(const AppWindow& w, RightPanelTab tab, size_t headings) {
    const auto& i18n = w.appearance->i18n;
    switch (tab) {
        case RightPanelTab::Links:
            return std::string(i18n.t("sidebar.right.tab.links"));
        case RightPanelTab::Outline:
            return i18n.tf("sidebar.right.tab.outline", {{"count", std::to_string(headings)}});
        case RightPanelTab::Tasks:
            return std::string(i18n.t("sidebar.right.tab.tasks"));
        case RightPanelTab::Tags:
            return std::string(i18n.t("sidebar.right.tab.tags"));
        case RightPanelTab::Calendar:
            return std::string(i18n.t("sidebar.right.tab.calendar"));
        case RightPanelTab::Ai:
            // English labels are longer: the tab gives up its robot there.
            return prefers_chinese(w.appearance->locale) ? "🤖AI" : "AI";
    }
    // Reached by a value that none of the cases names; such a tab would get an empty label.
    return {};
}

// The label colour of a tab while it is selected; render_tab_strip gives the others `text_faint`.
ui::Rgba tab_colour(RightPanelTab tab, const ThemeRoles& r) {
    switch (tab) {
        case RightPanelTab::Links:
            return r.accent_alt;
        case RightPanelTab::Outline:
            return r.accent;
        case RightPanelTab::Tasks:
            return r.peach;
        case RightPanelTab::Tags:
            return r.success;
        case RightPanelTab::Calendar:
            return r.warning;
        case RightPanelTab::Ai:
            return r.teal;
    }
    return r.text;
}

// A tab of the strip, its label whole on one line.
ui::Div strip_button(const char* id, std::string label) {
    // Holds what the tabs and the collapse button have in common; the caller adds colours, hover
    // and click to the returned Div.
    return ui::div()
        .id(id)
        .py(ui::px(4))
        .px(ui::px(3))
        .rounded(ui::px(6))
        .text_size(ui::px(11))
        .font_weight(uint16_t{700})
        .whitespace_nowrap()
        .flex_shrink_0()
        .cursor_pointer()
        .child(ui::text(std::move(label)));
}

// The tabs keep one row: every label fits whole in the sidebar's default
// width in both languages, so the strip never grows and the lists under it
// stay where they are; the collapse button stays at the strip's right.
ui::Div render_tab_strip(const AppWindow& w, size_t headings, const ThemeRoles& r, Cx& cx) {
    // Takes the width the collapse button leaves. The zero minimum width lets this row become
    // narrower than its labels, and the hidden overflow then cuts them off instead of pushing the
    // button out of the strip.
    ui::Div tabs = ui::div()
                       .id("right-sidebar-tab-list")
                       .flex_1()
                       .min_w(ui::px(0))
                       .flex_row()
                       .items_center()
                       .overflow_hidden()
                       .gap(ui::px(1));
    for (const TabButton& b : kTabs) {
        bool selected = w.right_sidebar->right_panel_tab == b.tab;
        tabs.child(strip_button(b.id, tab_label(w, b.tab, headings))
                       .bg(selected ? r.border : r.panel)
                       .text_color(selected ? tab_colour(b.tab, r) : r.text_faint)
                       .hover([bg = r.surface_raised](ui::StyleBuilder& s) { s.bg(bg); })
                       .on_click(cx.listener(
                           [b](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                               // The tab must be stored before the refresh, since
                               // refresh_sidebar_data picks the list to compute from
                               // `right_panel_tab`. In the other order, a click on Tags while
                               // Links is shown would recompute the Links lists.
                               self.right_sidebar->right_panel_tab = b.tab;
                               // Recomputes even when the clicked tab is already selected, and for
                               // Links it scans the vault rather than taking the lists kept in
                               // `links_memo`.
                               if (b.refreshes) force_refresh_right_sidebar_data(self);
                               c.notify();
                           })));
    }
    ui::Div strip = ui::div()
                        .id("right-sidebar-tabs")
                        .min_h(ui::px(38))
                        .flex_shrink_0()
                        .px(ui::px(3))
                        .py(ui::px(7))
                        .border_b_1()
                        .border_color(r.border)
                        .flex_row()
                        .items_start()
                        .gap(ui::px(1))
                        .child(std::move(tabs));
    strip.child(
        strip_button("right-sidebar-collapse-btn", "»")
            .text_color(r.text_faint)
            .hover([bg = r.surface_raised, fg = r.text](ui::StyleBuilder& s) {
                s.bg(bg).text_color(fg);
            })
            .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                // While this is false, refresh_right_sidebar_data_if_needed returns at once, so it
                // starts no vault scan for a closed sidebar. The selected tab is left as it was.
                self.chrome->right_sidebar_open = false;
                c.notify();
            })));
    return strip;
}

// ---- filter bar ----

ui::Div render_filter_bar(const AppWindow& w, bool filtered, const ThemeRoles& r, Cx& cx) {
    // The input grows from a zero basis, so it fills the row and gives up just the room the clear
    // button needs when there is one.
    ui::Div bar = ui::div().flex_row().items_center().gap(ui::px(4)).child(
        ui::div()
            .id("right-panel-filter-input")
            .flex_grow()
            .flex_shrink()
            .flex_basis(ui::px(0))
            .h(ui::px(26))
            .border_1()
            .border_color(r.border_strong)
            .rounded(ui::px(4))
            .bg(r.chrome)
            // The input's line in the middle, its padding cut evenly.
            .flex_col()
            .justify_center()
            .overflow_hidden()
            .child(w.right_sidebar->sidebar_filter_input.entity));
    if (filtered) {
        bar.child(ui::div()
                      .id("right-panel-filter-clear")
                      .px(ui::px(6))
                      .py(ui::px(4))
                      .rounded(ui::px(4))
                      .bg(r.border)
                      .hover([bg = r.border_strong](ui::StyleBuilder& s) { s.bg(bg); })
                      .text_size(ui::px(12))
                      .text_color(r.text)
                      .cursor_pointer()
                      .child(ui::text("✕"))
                      .on_click(cx.listener(
                          [](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                              // The state keeps no second copy of the filter: render_right_sidebar
                              // reads it from this input on each draw, so emptying the editor is
                              // all it takes to show the whole list again.
                              self.update_editor(self.right_sidebar->sidebar_filter_input, c.app(),
                                                 [](MarkdownEditor& e, EditorContext& ecx) {
                                                     e.set_content("", ecx);
                                                 });
                              c.notify();
                          })));
    }
    return bar;
}

}  // namespace

// ---- body by tab ----

ui::Div render_right_sidebar(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const RightPanelTab tab = w.right_sidebar->right_panel_tab;
    auto& scrolls = w.right_sidebar->tab_scrolls;
    // Must come before the body is built, because the scroll container below and the row lists of
    // the tabs read `sidebar_scroll`. The index is the tab's enum value, held to the last entry:
    // with six handles, 2 picks the third, and 9 would pick the sixth instead of reading past the
    // array.
    w.right_sidebar->sidebar_scroll =
        scrolls[std::min<size_t>(static_cast<size_t>(tab), scrolls.size() - 1)];
    // The headings are counted on each draw, whichever tab is selected, because the Outline label
    // in the strip carries the number.
    ui::Div panel = ui::div()
                        .id("right-sidebar")
                        .w(ui::px(w.chrome->right_sidebar_width))
                        .h_full()
                        .flex_shrink_0()
                        .flex_col()
                        .bg(r.panel)
                        .border_l_1()
                        .border_color(r.border)
                        .child(render_tab_strip(w, sidebar_headings(w).size(), r, cx));

    // The agent panel leaves here, so it gets neither the scroll container nor the loading text
    // nor the filter bar.
    if (tab == RightPanelTab::Ai) {
        return panel.child(ui::div()
                               .id("right-sidebar-ai")
                               .flex_grow()
                               .flex_shrink()
                               .flex_basis(ui::px(0))
                               .min_h(ui::px(0))
                               .p(ui::px(12))
                               .flex_col()
                               .child(render_acp_panel(w, AgentPanelHost::Sidebar, r, cx)));
    }

    // The zero minimum height lets the body be shorter than its content; without it a flex child
    // would grow to fit its rows, and there would be nothing to scroll.
    ui::Div scroll = ui::div()
                         .id("right-sidebar-scroll")
                         .flex_grow()
                         .flex_shrink()
                         .flex_basis(ui::px(0))
                         .min_h(ui::px(0))
                         .overflow_y_scroll()
                         .track_scroll(w.right_sidebar->sidebar_scroll)
                         .p(ui::px(12))
                         .text_size(ui::px(12))
                         .flex_col()
                         .gap(ui::px(16));
    // While the index is pending, Links shows the loading text in any case. Tasks and Tags show it
    // until `sidebar_data_tab` names them, which a click on the tab brings about through
    // force_refresh_right_sidebar_data.
    if (right_tab_needs_vault_index(tab) && vault_index_pending(w) &&
        (tab == RightPanelTab::Links || w.right_sidebar->sidebar_data_tab != tab)) {
        // The tab's lists need the vault's first index; the window is drawn
        // again when it lands.
        scroll.child(
            ui::div()
                .id("right-sidebar-loading")
                .text_size(ui::px(12))
                .text_color(r.text_faint)
                .child(ui::text(std::string(w.appearance->i18n.t("sidebar.right.loading")))));
    } else if (tab == RightPanelTab::Outline || tab == RightPanelTab::Tasks ||
               tab == RightPanelTab::Tags) {
        // Outline, Tasks and Tags share one input, so text typed on one of them also filters the
        // next. The string lives to the end of this branch, and the tabs receive it as a view.
        std::string filter =
            sidebar_filter_text(w.editor_text(w.right_sidebar->sidebar_filter_input, cx.app()));
        // Added before the list and whether or not the list has rows, so that a filter without
        // matches can still be changed or cleared.
        scroll.child(render_filter_bar(w, !filter.empty(), r, cx));
        if (tab == RightPanelTab::Outline) render_outline_tab(scroll, w, filter, r, cx);
        if (tab == RightPanelTab::Tasks) render_tasks_tab(scroll, w, filter, r, cx);
        if (tab == RightPanelTab::Tags) render_tags_tab(scroll, w, filter, r, cx);
    } else if (tab == RightPanelTab::Links) {
        // Links takes no filter; text left in the input has no effect here.
        render_links_tab(scroll, w, r, cx);
    } else {
        scroll.child(render_calendar_panel(w, r, cx));
    }
    return panel.child(std::move(scroll));
}

// ---- shared small pieces ----

ui::Div sidebar_badge(std::string text, ui::Rgba fg, ui::Rgba bg) {
    // Returned as a plain Div so that a caller can build on it: the Tasks tab adds an id, a hover
    // and a click to make its done button.
    return ui::div()
        .px(ui::px(6))
        .py(ui::px(2))
        .rounded(ui::px(4))
        .bg(bg)
        .text_color(fg)
        .whitespace_nowrap()
        .child(ui::text(std::move(text)));
}

// The id is fixed, so a tab should show one such text at a time; the Tags and Tasks tabs return
// right after adding it.
ui::Div sidebar_empty_text(std::string text, const ThemeRoles& r) {
    return ui::div()
        .id("right-sidebar-empty")
        .text_size(ui::px(12))
        .text_color(r.border_muted)
        .child(ui::text(std::move(text)));
}

}  // namespace ombrix::app
