// The Tasks tab: the vault's open tasks, each with its note and line.

#include <fmt/core.h>

#include <functional>
#include <string_view>

#include "i18n/pick_text.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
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

// Appends one card per open task that passes the filter, or a single line of text when there are
// none. A card's title jumps to the task in its note, and its badge completes the task. The tasks
// are those refresh_sidebar_data last stored in `open_tasks`.
void render_tasks_tab(ui::Div& into, const AppWindow& w, std::string_view filter,
                      const ThemeRoles& r, SidebarCx& cx) {
    // Filtered afresh on each draw. The entries are dereferenced below while the cards are built,
    // so `open_tasks` must not be replaced before this function is done.
    auto tasks = filter_tasks(w.right_sidebar->open_tasks, filter);
    // With a filter set, the text speaks of no match even if the vault has no open tasks.
    if (tasks.empty()) {
        into.child(sidebar_empty_text(
            std::string(
                filter.empty()
                    ? pick_text(w.appearance->locale, "当前库中暂无待办任务 🎉", "No tasks yet 🎉")
                    : pick_text(w.appearance->locale, "暂无匹配的待办任务", "No matching tasks")),
            r));
        return;
    }
    // The serial below tells append_list_rows whether the measured heights still belong to these
    // cards. Multiplication binds tighter than `^`, so the pass count is spread over the bits
    // first and the filter's hash is mixed in after; overflow simply wraps in unsigned arithmetic.
    // With the same filter, going from pass 3 to pass 4 changes the serial, and so does a
    // recomputation made for another tab.
    const RightSidebarState& state = *w.right_sidebar;
    // The list changes with each scan of the vault and with the filter.
    const uint64_t serial =
        state.sidebar_data_passes * 0x9e3779b97f4a7c15ULL ^ std::hash<std::string_view>{}(filter);
    // The gap of 6 is repeated in `.gap` below; change both together, or the space kept for cards
    // left out no longer fits the drawn ones.
    ui::Div list = ui::div().id("vault-task-list").flex_col().gap(ui::px(6));
    // Cards are several lines tall, so the list passes the lower limit `kWindowedCardsFrom`: 16
    // tasks are all built, while from 17 on only those near the viewport are.
    append_list_rows(
        list,
        {.id = "vault-task-list",
         .geometry = state.view_cache.task_rows,
         .rows_serial = serial,
         .count = tasks.size(),
         .gap = 6,
         .scroll = state.sidebar_scroll,
         .row =
             [&](size_t i) {
                 // `i` is the position in the filtered list, and the element ids below are made
                 // from it. The same id can therefore stand for another task once the filter
                 // changes, which is why the listeners carry their own copies of the task's data
                 // and do not look it up by index.
                 const vault::VaultTaskItem& task = *tasks[i];
                 return bordered_row(
                     ui::div()
                         .id(fmt::format("vault-task-item-{}", i))
                         .flex_col()
                         .gap(ui::px(4))
                         .p(ui::px(8))
                         .rounded(ui::px(6))
                         .bg(r.chrome)
                         .border_1()
                         .border_color(r.border)
                         .hover([border = r.border_strong](ui::StyleBuilder& s) {
                             s.border_color(border);
                         })
                         .child(
                             ui::div()
                                 .flex_row()
                                 .items_center()
                                 .justify_between()
                                 .child(ui::div()
                                            .id(fmt::format("vault-task-link-{}", i))
                                            .font_weight(uint16_t{700})
                                            .text_color(r.accent)
                                            .cursor_pointer()
                                            .hover([fg = r.lavender](ui::StyleBuilder& s) {
                                                s.text_color(fg);
                                            })
                                            .child(ui::text(
                                                fmt::format("📄 {} : L{}", task.title, task.line)))
                                            .on_click(cx.listener(
                                                [path = task.path, line = task.line](
                                                    AppWindow& self, const ui::ClickEvent&,
                                                    ui::Window& window, Cx& c) {
                                                    self.stats->stats_modal_open = false;
                                                    // The note is opened only if it is not already the
                                                    // one shown as Markdown; the same path in another
                                                    // kind of view is opened again, since the jump needs
                                                    // the note's lines.
                                                    if (path != self.doc->path ||
                                                        self.doc->view_kind != ViewKind::Markdown) {
                                                        open_file_by_path_internal(
                                                            self, path, vault::NodeType::Markdown,
                                                            c);
                                                        // Opening may leave another document in place. The
                                                        // line number belongs to the task's note, so the
                                                        // jump is given up rather than made in the wrong
                                                        // one.
                                                        if (path != self.doc->path) return;
                                                    }
                                                    // Reached with the task's note as the current
                                                    // document, whether it was just opened or already
                                                    // there.
                                                    jump_to_note_line(
                                                        self, line, LineJumpFrom::Task, &window, c);
                                                })))
                                 .child(
                                     sidebar_badge(std::string(pick_text(w.appearance->locale,
                                                                         "✓ 勾选完成", "✓ Done")),
                                                   r.success, r.border)
                                         .id(fmt::format("vault-task-check-{}", i))
                                         .cursor_pointer()
                                         .hover([bg = r.border_strong](ui::StyleBuilder& s) {
                                             s.bg(bg);
                                         })
                                         .on_click(cx.listener([item = task](AppWindow& self,
                                                                             const ui::ClickEvent&,
                                                                             ui::Window&, Cx& c) {
                                             // Passes the path, line and text as they were when
                                             // the card was drawn. `item` is a full copy, so the
                                             // call does not depend on `open_tasks` still holding
                                             // the task.
                                             complete_vault_task(self, item.path, item.line,
                                                                 item.text, c);
                                         }))))
                         .child(ui::div().text_color(r.text).child(
                             ui::text(std::string(vault::shown_task_text(
                                 task.text, prefers_chinese(w.appearance->locale)))))));
             },
         .windowed_from = kWindowedCardsFrom});
    into.child(std::move(list));
}

}  // namespace ombrix::app
