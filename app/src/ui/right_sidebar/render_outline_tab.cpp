// The Outline tab: the open note's headings, indented by level.

#include <fmt/core.h>

#include "i18n/pick_text.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/right_sidebar/sidebar_lists.hpp"
#include "ui/right_sidebar/sidebar_tabs.hpp"
#include "ui/right_sidebar/windowed_rows.hpp"

namespace ombrix::app {

namespace {
using Cx = ui::Context<AppWindow>;
}  // namespace

// Adds either a short notice or the list of headings to the caller's element. The headings and the
// filtered selection come from the sidebar's shared list functions, so this function only draws.
void render_outline_tab(ui::Div& into, AppWindow& w, std::string_view filter, const ThemeRoles& r,
                        SidebarCx& cx) {
    const std::vector<OutlineEntry>& headings = sidebar_headings(w);
    // Holds positions in headings, not headings, so the two belong together and must come from the
    // same state of the note.
    const std::vector<size_t>& shown = sidebar_shown_headings(w, filter);
    // An empty result has two causes, told apart by the filter: without one the note has no
    // headings, with one none of them matched.
    if (shown.empty()) {
        into.child(sidebar_empty_text(
            std::string(filter.empty()
                            ? pick_text(w.appearance->locale, "当前文档暂无 Markdown 标题",
                                        "This note has no headings")
                            : pick_text(w.appearance->locale, "暂无匹配的大纲标题",
                                        "No matching headings")),
            r));
        return;
    }
    const SidebarViewCache& cache = w.right_sidebar->view_cache;
    ui::Div list = ui::div().id("outline-list").flex_col().gap(ui::px(4));
    // This list goes by outline_serial and not by the links tab's serial, so changes to links do
    // not touch its rows. The gap of 4 repeats that of the list element.
    append_list_rows(
        list,
        {.id = "outline-list",
         .geometry = cache.outline_rows,
         .rows_serial = cache.outline_serial,
         .count = shown.size(),
         .gap = 4,
         .scroll = w.right_sidebar->sidebar_scroll,
         .row = [&](size_t i) {
             // i counts the rows on display, shown[i] is the place in the full list. If a filter
             // leaves the headings 0, 3 and 5, row 1 draws headings[3] and has the id
             // "outline-item-1".
             const OutlineEntry& e = headings[shown[i]];
             // Compared by text alone, so headings with the same text cannot be told apart here.
             bool current = is_current_heading(w.doc->jump_heading, e.text);
             // The left padding is set apart from the other sides because it grows out of the
             // heading's level. fmt prints the uint8_t level as a number and not as a character,
             // so level 2 reads "H2".
             ui::Div row =
                 ui::div()
                     .id(fmt::format("outline-item-{}", i))
                     .flex_row()
                     .items_center()
                     .justify_between()
                     .gap(ui::px(4))
                     .pt(ui::px(4))
                     .pb(ui::px(4))
                     .pr(ui::px(8))
                     .pl(ui::px(outline_indent(e.level)))
                     .rounded(ui::px(6))
                     .cursor_pointer()
                     .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                     .child(ui::div()
                                .flex_row()
                                .items_center()
                                .gap(ui::px(6))
                                .min_w(ui::px(0))
                                .child(ui::div().text_color(r.heading).child(
                                    ui::text(fmt::format("H{}", e.level))))
                                .child(ui::div()
                                           .text_color(current ? r.warning : r.text)
                                           .child(ui::text(e.text))))
                     .child(ui::div()
                                .id(fmt::format("outline-copy-link-{}", i))
                                .px(ui::px(4))
                                .rounded(ui::px(4))
                                .text_color(r.text_faint)
                                .hover([bg = r.border_strong, fg = r.accent](ui::StyleBuilder& s) {
                                    s.bg(bg).text_color(fg);
                                })
                                .child(ui::text("🔗"))
                                .on_mouse_down(
                                    ui::MouseButton::Left,
                                    cx.listener([](AppWindow&, const ui::MouseDownEvent&,
                                                   ui::Window&, Cx& c) { c.stop_propagation(); }))
                                .on_click(cx.listener([text = e.text](AppWindow& self,
                                                                      const ui::ClickEvent&,
                                                                      ui::Window&, Cx& c) {
                                    // The copy button lies inside the row, which has a click
                                    // action of its own. Without stopping the event here, copying
                                    // a link would also jump to the heading. The mouse press is
                                    // stopped for the same reason in the handler above.
                                    c.stop_propagation();
                                    // The title is read at the click, the heading text was copied
                                    // when the row was drawn. The title "Trip" and the heading
                                    // "Costs" give "[[Trip#Costs]]".
                                    std::string link =
                                        fmt::format("[[{}#{}]]", self.doc->title, text);
                                    // Leaves before the status is set, so a failed copy is not
                                    // reported as copied.
                                    if (!copy_to_clipboard(self, link, c)) return;
                                    // Both languages are handed over, so the choice between them
                                    // is not made here.
                                    set_status(self, LocalText{fmt::format("已复制 {}", link),
                                                               fmt::format("Copied {}", link)});
                                    c.notify();
                                })))
                     .on_click(cx.listener(
                         [text = e.text](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                         Cx& c) { jump_to_heading(self, text, c); }));
             // Set after the chain because it applies to the current heading only, which is why
             // the row is a named local and not returned directly.
             if (current) row.bg(r.surface_hover);
             return row;
         }});
    into.child(std::move(list));
}

}  // namespace ombrix::app
