// The Tags tab: every tag of the vault with the number of notes carrying it.

#include <fmt/core.h>

#include "i18n/pick_text.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/right_sidebar/sidebar_lists.hpp"
#include "ui/right_sidebar/sidebar_tabs.hpp"
#include "ui/right_sidebar/windowed_rows.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"

namespace ombrix::app {

namespace {
using Cx = ui::Context<AppWindow>;
}  // namespace

// Appends the tag rows to `into`, or a single line of text when there are none. It reads the
// counts that refresh_sidebar_data stored in `tag_counts` and does not scan the vault itself.
void render_tags_tab(ui::Div& into, AppWindow& w, std::string_view filter, const ThemeRoles& r,
                     SidebarCx& cx) {
    // These are positions in `tag_counts`, not tags. If `shown` is {2, 5}, the list has two rows,
    // and row 1 shows `tag_counts[5]`.
    const std::vector<size_t>& shown = sidebar_shown_tags(w, filter);
    // With a filter set, the text speaks of no match even if the vault has no tags at all.
    if (shown.empty()) {
        into.child(sidebar_empty_text(
            std::string(
                filter.empty()
                    ? pick_text(w.appearance->locale, "全库暂无 #标签", "No #tags in the vault")
                    : pick_text(w.appearance->locale, "暂无匹配的 #标签", "No matching #tags")),
            r));
        return;
    }
    const RightSidebarState& state = *w.right_sidebar;
    // This gap and the `.gap` of 4 below must agree, because row_window counts gaps into the
    // spacers for rows left out. Ten skipped rows of 24 px stand for 10 * 24 + 9 * 4 = 276 px; the
    // tenth gap is the list's own.
    ui::Div list = ui::div().id("tag-list").flex_col().gap(ui::px(4));
    append_list_rows(
        list,
        {.id = "tag-list",
         .geometry = state.view_cache.tag_rows,
         .rows_serial = state.view_cache.tags_serial,
         .count = shown.size(),
         .gap = 4,
         .scroll = state.sidebar_scroll,
         .row = [&](size_t i) {
             // `i` counts the rows shown, so it has to go through `shown` first. The listeners
             // below copy the tag, since a later refresh replaces `tag_counts` while a drawn row
             // can still be clicked.
             const auto* pair = &state.tag_counts[shown[i]];
             const std::string& tag = pair->first;
             return ui::div()
                 .id("tag-panel-" + tag)
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .py(ui::px(6))
                 .px(ui::px(8))
                 .rounded(ui::px(6))
                 .bg(r.chrome)
                 .cursor_pointer()
                 .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                 .child(ui::div().text_color(r.accent).child(ui::text("#" + tag)))
                 .child(
                     ui::div()
                         .flex_row()
                         .items_center()
                         .gap(ui::px(6))
                         .child(ui::div()
                                    .px(ui::px(6))
                                    .rounded(ui::px(4))
                                    .bg(r.border)
                                    .text_color(r.success)
                                    .child(ui::text(std::to_string(pair->second))))
                         .child(
                             ui::div()
                                 .id("tag-rename-" + tag)
                                 .px(ui::px(6))
                                 .py(ui::px(2))
                                 .rounded(ui::px(4))
                                 .bg(r.panel)
                                 .text_color(r.warning)
                                 .cursor_pointer()
                                 .hover([bg = r.border_strong](ui::StyleBuilder& s) { s.bg(bg); })
                                 .child(ui::text("✏️"))
                                 .on_mouse_down(
                                     ui::MouseButton::Left,
                                     cx.listener([](AppWindow&, const ui::MouseDownEvent&,
                                                    ui::Window&, Cx& c) { c.stop_propagation(); }))
                                 .on_click(cx.listener([tag](AppWindow& self, const ui::ClickEvent&,
                                                             ui::Window& window, Cx& c) {
                                     // The pencil lies inside the row, which has a click of its
                                     // own; without this, the click would also go on to the row
                                     // and open the search.
                                     c.stop_propagation();
                                     start_tag_rename(self, tag, &window, c);
                                 }))))
                 .on_click(cx.listener(
                     [tag](AppWindow& self, const ui::ClickEvent&, ui::Window& window, Cx& c) {
                         // A tag is looked for in the notes' text, not in file names.
                         self.search->search_file_names_only = false;
                         // Opened with an empty query; the tag is put into the input afterwards.
                         open_search_modal_with_query(self, "", std::nullopt, &window, c);
                         self.update_editor(self.search->search_input, c.app(),
                                            [&](MarkdownEditor& e, EditorContext& ecx) {
                                                // Tags are stored without their sign, so "work" is
                                                // searched as "#work".
                                                e.set_content("#" + tag, ecx);
                                            });
                         // Comes last, once the search mode and the query text are both in place;
                         // run earlier, it would precede the new query.
                         refresh_search_results(self, c);
                     }));
         }});
    into.child(std::move(list));
}

}  // namespace ombrix::app
