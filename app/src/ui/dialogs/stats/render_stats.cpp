// The vault statistics dialog: eight counters, the attachment clean-up and
// three diagnostic lists. Its figures are computed when it opens and after
// its actions (stats_ops.cpp), never per frame.

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/stats/stat_badge.hpp"
#include "ui/dialogs/stats/stats_ops.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/file_tree/note_commands.hpp"
#include "ui/operations.hpp"
#include "ui/overlays.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/widgets/confirm_row.hpp"
#include "ui/widgets/modal_card.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The card hangs this far below the window's top edge.
constexpr float kStatsTopOffset = 64;

ui::Div small_text(std::string text, ui::Rgba color) {
    return ui::div().text_size(ui::px(12)).text_color(color).child(ui::text(std::move(text)));
}

using Weak = ui::WeakEntity<AppWindow>;

// Every row of the diagnostics list has this height; the items' boxes leave
// the last pixels as the gap between rows.
constexpr float kRowPitch = 50;
// Leaves 50 - 46 = 4 pixels between two items.
constexpr float kItemHeight = 46;

// One item of the diagnostics list: a rounded row, text on the left and
// an action on the right.
ui::Div diagnostic_item(std::string id, const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .h(ui::px(kItemHeight))
        .w_full()
        .px(ui::px(12))
        .rounded(ui::px(6))
        .bg(r.chrome)
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::px(8));
}

// The Chinese text in a Chinese interface, else the English.
const char* in_language(bool zh, const char* chinese, const char* english) {
    return zh ? chinese : english;
}

// Draws a link target that was not found, with the notes that link to it underneath. i is the
// target's place in s.unresolved and also keeps the element ids apart. The kind of target decides
// the right-hand side: an attachment gets a plain notice, anything else a button that creates the
// note.
ui::Div unresolved_row(const VaultStatistics& s, size_t i, bool zh, const ThemeRoles& r,
                       const Weak& weak) {
    const auto& [target, sources] = s.unresolved[i];
    std::string joined;
    // The separator goes before each name but the first, so A and B give A, B.
    for (const auto& name : sources) joined += (joined.empty() ? "" : ", ") + name;
    ui::Div item = diagnostic_item(fmt::format("stats-unresolved-{}", i), r);
    item.child(ui::div()
                   .flex_1()
                   .min_w(ui::px(0))
                   .overflow_hidden()
                   .flex_col()
                   .child(small_text(fmt::format("[[{}]]", target), r.danger)
                              .font_weight(uint16_t{700})
                              .truncate())
                   .child(small_text(fmt::format(fmt::runtime(in_language(zh, "被引用自: {}",
                                                                          "Linked from: {}")),
                                                 joined),
                                     r.text_faint)
                              .truncate()));
    // A missing image or other attachment is not a note to create.
    if (link_names_attachment(target)) {
        return std::move(item).child(
            small_text(in_language(zh, "文件缺失", "File missing"), r.danger)
                .id(fmt::format("stats-missing-file-{}", i))
                .flex_shrink_0());
    }
    return std::move(item).child(
        widgets::confirm_button(
            {.id = fmt::format("stats-create-missing-{}", i),
             .label = in_language(zh, "+ 一键创建", "+ Create"),
             .color = r.success,
             .on_click =
                 [weak, name = target](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                     weak.update(app, [&](AppWindow& w, Cx& c) {
                         // A new note changes the counters and the list of missing targets, hence
                         // the invalidation. name is the handler's own copy of the target, which
                         // matters because the figures it came from are invalidated before it is
                         // used.
                         invalidate_vault_statistics(w);
                         create_missing_note_from_link(w, name, c);
                     });
                 }},
            r)
            .px(ui::px(10)));
}

// Draws one orphan note: the first of the pair is the text shown, the second the path that a click
// opens. An equal flex share and a zero minimum width give the chips of a row the same width
// however long their names are, and a name that does not fit is cut.
ui::Div orphan_chip(const VaultStatistics& s, size_t i, const ThemeRoles& r, const Weak& weak) {
    return ui::div()
        .id(fmt::format("stats-orphan-{}", i))
        .flex_1()
        .min_w(ui::px(0))
        .py(ui::px(4))
        .px(ui::px(10))
        .rounded(ui::px(6))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border)
        .hover([h = r.border](ui::StyleBuilder& st) { st.bg(h); })
        .cursor_pointer()
        .text_size(ui::px(12))
        .text_color(r.warning)
        .truncate()
        .child(ui::text(fmt::format("📄 {}", s.orphan_notes[i].first)))
        .on_click([weak, path = s.orphan_notes[i].second](const ui::ClickEvent&, ui::Window&,
                                                          ui::App& app) {
            weak.update(app, [&](AppWindow& w, Cx& c) {
                // The dialog is closed and its figures invalidated before the note is opened, as
                // the close button does it. The path was copied into the handler, so it does not
                // depend on the figures it came from.
                w.stats->stats_modal_open = false;
                invalidate_vault_statistics(w);
                open_file_by_path_internal(w, path, vault::NodeType::Markdown, c);
                c.notify();
            });
        });
}

// Lays out row.count orphans side by side, starting with number row.first. With first 6 and count
// 2 it draws orphans 6 and 7; if a full row held 3, one empty box would follow. The row must fit
// s.orphan_notes, since the index is not checked here.
ui::Div orphan_chips(const VaultStatistics& s, const DiagnosticRow& row, const ThemeRoles& r,
                     const Weak& weak) {
    ui::Div line = ui::div().w_full().flex_row().items_center().gap(ui::px(6));
    for (size_t i = row.first; i < row.first + row.count; ++i) {
        line.child(orphan_chip(s, i, r, weak));
    }
    // A short last row keeps the chips as wide as the others.
    for (size_t k = row.count; k < kOrphansPerRow; ++k) line.child(ui::div().flex_1());
    return line;
}

// Gives the mouse two separate targets: the text block jumps to the task, the button completes it.
// Both handlers carry the position i in open_tasks and not the task itself, so the list they meet
// on a click must still be in the order drawn here. The jump is also handed the window that was
// clicked.
ui::Div task_row(const VaultStatistics& s, size_t i, bool zh, const ThemeRoles& r,
                 const Weak& weak) {
    const vault::VaultTaskItem& task = s.open_tasks[i];
    return diagnostic_item(fmt::format("stats-task-row-{}", i), r)
        .child(ui::div()
                   .id(fmt::format("stats-task-jump-{}", i))
                   .flex_1()
                   .min_w(ui::px(0))
                   .overflow_hidden()
                   .cursor_pointer()
                   .flex_col()
                   .child(small_text(fmt::format("☐ {}", vault::shown_task_text(task.text, zh)),
                                     r.text)
                              .truncate())
                   .child(small_text(fmt::format(fmt::runtime(in_language(zh, "📄 {} : 第 {} 行",
                                                                          "📄 {} : line {}")),
                                                 task.title, task.line),
                                     r.text_faint)
                              .truncate())
                   .on_click([weak, i](const ui::ClickEvent&, ui::Window& win, ui::App& app) {
                       weak.update(
                           app, [&](AppWindow& w, Cx& c) { jump_to_listed_task(w, i, &win, c); });
                   }))
        .child(widgets::confirm_button(
                   {.id = fmt::format("stats-task-done-{}", i),
                    .label = in_language(zh, "✓ 完成", "✓ Done"),
                    .color = r.success,
                    .on_click =
                        [weak, i](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                            weak.update(
                                app, [&](AppWindow& w, Cx& c) { complete_listed_task(w, i, c); });
                        }},
                   r)
                   .px(ui::px(8)));
}

// How a section presents itself. The title is built with its count and so owns its text;
// empty_text points at a string literal and needs no owner.
struct SectionLook {
    std::string title;
    const char* empty_text;
    ui::Rgba color;
};

// Picks the title, the text for an empty section and the colour. The number in the title counts
// items, not rows; for the orphans the two can differ, as several share a row.
SectionLook section_look(const VaultStatistics& s, DiagnosticRow::Section section, bool zh,
                         const ThemeRoles& r) {
    switch (section) {
        case DiagnosticRow::Section::Unresolved:
            return {
                fmt::format(fmt::runtime(in_language(zh, "🕸️ 未创建的目标断链 ({})",
                                                     "🕸️ Links to Missing Notes ({})")),
                            s.unresolved.size()),
                in_language(zh, "全库无悬空断链，图谱引用完整！",
                            "No link points at a missing note."),
                r.danger};
        case DiagnosticRow::Section::Orphans:
            return {
                fmt::format(
                    fmt::runtime(in_language(zh, "🏝️ 孤立笔记 · 暂无出入链 ({})",
                                             "🏝️ Orphan Notes · No Links In or Out ({})")),
                    s.orphan_notes.size()),
                in_language(zh, "所有笔记均已接入知识网络！", "Every note is linked."), r.warning};
        case DiagnosticRow::Section::Tasks:
            // Leaves the switch for the return after it, which gives the function a result on
            // every path without a default case. A new section that is left out of the switch
            // would take on the tasks' look too.
            break;
    }
    return {fmt::format(fmt::runtime(in_language(zh, "☑️ 全库未完成待办 ({})",
                                                 "☑️ Open Tasks in the Vault ({})")),
                        s.open_tasks.size()),
            in_language(zh, "全库所有 Markdown 待办均已完成！", "Every task is done."), r.success};
}

// One row of the list in its fixed-height box.
ui::AnyElement diagnostic_row(const VaultStatistics& s, const DiagnosticRow& row, bool zh,
                              const ThemeRoles& r, const Weak& weak) {
    // The outer box has the full pitch whatever it holds, because the uniform list places its rows
    // by one shared height; smaller content just leaves blank space.
    ui::Div box = ui::div().h(ui::px(kRowPitch)).w_full().flex_col();
    switch (row.kind) {
        case DiagnosticRow::Kind::Title: {
            SectionLook look = section_look(s, row.section, zh, r);
            // Pushed to the bottom of its box with 6 pixels of padding, so that a title stands
            // nearer to the items it heads than to the section above.
            box.justify_end().pb(ui::px(6)).child(
                small_text(std::move(look.title), look.color).font_weight(uint16_t{700}));
            break;
        }
        case DiagnosticRow::Kind::Empty:
            box.child(small_text(section_look(s, row.section, zh, r).empty_text, r.text_faint));
            break;
        case DiagnosticRow::Kind::Items:
            // Unresolved links and tasks take one row per item, so row.first alone names the item.
            // An orphan row needs its count as well and is passed on whole.
            switch (row.section) {
                case DiagnosticRow::Section::Unresolved:
                    box.child(unresolved_row(s, row.first, zh, r, weak));
                    break;
                case DiagnosticRow::Section::Orphans:
                    box.child(orphan_chips(s, row, r, weak));
                    break;
                case DiagnosticRow::Section::Tasks:
                    box.child(task_row(s, row.first, zh, r, weak));
                    break;
            }
            break;
    }
    return ui::AnyElement(std::move(box));
}

// The dialog's header, with its close button.
ui::Div stats_header(bool zh, const ThemeRoles& r, Cx& cx) {
    return widgets::modal_header(
        {.title = in_language(zh, "📊 知识库全景统计 & 断链体检", "📊 Vault Statistics & Link Check"),
         .title_color = r.teal,
         .title_id = "stats-modal-title",
         .close =
             widgets::ModalClose{.id = "stats-modal-close",
                                 .label = "Esc",
                                 .on_click = cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                            ui::Window&, Cx& c) {
                                     // Closing also invalidates the figures, since notes may
                                     // change before the next opening.
                                     self.stats->stats_modal_open = false;
                                     invalidate_vault_statistics(self);
                                     c.notify();
                                 })}},
        r);
}

}  // namespace

// Draws one of two cards under the same header. While the index is pending the card holds only a
// loading line; after that it holds the counters, the clean-up button and a single list for all
// three sections. Both cards share their id, width and top offset, so the dialog stays in place
// when the figures arrive.
ui::AnyElement render_stats_dialog(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                   Cx& cx) {
    if (vault_index_pending(w)) {
        // The figures read every note: until the vault's first index and the
        // note cache have landed they would be read here, on this thread. The
        // window is drawn again when they land.
        ui::Div card = widgets::modal_card({.id = "stats-modal-card",
                                            .width = 580,
                                            .max_height = 580,
                                            .padding = 20,
                                            .border = r.teal,
                                            .gap = 16},
                                           r)
                           .child(stats_header(prefers_chinese(w.appearance->locale), r, cx))
                           .child(ui::div()
                                      .id("stats-loading")
                                      .text_size(ui::px(12))
                                      .text_color(r.text_faint)
                                      .child(ui::text(std::string(
                                          w.appearance->i18n.t("sidebar.right.loading")))));
        // Returning here is what keeps current_vault_statistics below from being reached while the
        // index is pending.
        return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top,
                                     kStatsTopOffset);
    }
    // Comes before the two shared pointers are copied, since both are dereferenced further down
    // and have to be set by then.
    const VaultStatistics& s = current_vault_statistics(w);
    // The list's rows are built outside this update, from values they share.
    std::shared_ptr<const VaultStatistics> figures = w.stats->figures;
    // Taken together with the figures: a row refers to its items by position, which means
    // something only in the figures it was built from. Holding both lets the list go on drawing
    // even if an action replaces them in w.stats.
    std::shared_ptr<const std::vector<DiagnosticRow>> rows = w.stats->diagnostic_rows;
    const ThemeRoles roles = r;
    // The row callback is given an App and no window context, so its buttons cannot use
    // cx.listener. They reach the window through this handle, which does not keep it alive.
    auto weak = cx.weak_entity();
    const bool has_orphans = !s.orphan_attachments.empty();
    const bool zh = prefers_chinese(w.appearance->locale);
    const char* clean_label = in_language(zh, "清理未引用附件", "Clean Orphan Assets");

    ui::Div counters = ui::div().flex_row().flex_wrap().items_start().gap(ui::px(8));
    // The order here is the order on screen. Each value is a plain count, so one loop can draw
    // them all. Open tasks are counted from the same list that the tasks section titles, so the
    // two numbers agree.
    const struct {
        const char* caption;
        size_t value;
        ui::Rgba color;
    } badges[] = {
        {in_language(zh, "📝 笔记", "📝 Notes"), s.notes, r.accent},
        {in_language(zh, "🧩 白板", "🧩 Canvases"), s.canvases, r.accent_alt},
        {in_language(zh, "🎨 画板", "🎨 Drawings"), s.drawings, r.danger},
        {in_language(zh, "📊 数据库", "📊 Bases"), s.bases, r.teal},
        {in_language(zh, "🖼️ 附件", "🖼️ Attachments"), s.images, r.warning},
        {in_language(zh, "🔗 双向连接", "🔗 Links"), s.links, r.success},
        {in_language(zh, "☑️ 未完成待办", "☑️ Open Tasks"), s.open_tasks.size(),
         r.warning},
        {in_language(zh, "✍️ 总词数", "✍️ Words"), s.words, r.text_strong},
    };
    for (const auto& b : badges) {
        counters.child(render_stat_badge(r, b.caption, fmt::format("{}", b.value), b.color));
    }
    // Stands in the wrapping row with the counters. Without orphan attachments only its colours
    // change: the handler stays attached, so clean_orphan_attachments_action can also be called
    // with nothing to clean up.
    counters.child(
        ui::div()
            .id("stats-clean-orphan-assets-btn")
            .py(ui::px(6))
            .px(ui::px(10))
            .rounded(ui::px(6))
            .border_1()
            .bg(has_orphans ? r.border : r.chrome)
            .border_color(has_orphans ? r.warning : r.border)
            .text_color(has_orphans ? r.warning : r.text_faint)
            .hover([h = r.border_strong](ui::StyleBuilder& st) { st.bg(h); })
            .cursor_pointer()
            .text_size(ui::px(12))
            .child(ui::text(fmt::format("🧹 {} ({})", clean_label, s.orphan_attachments.size())))
            .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                clean_orphan_attachments_action(self, c);
            })));

    // The list is the part that gives way. It asks for 50 pixels a row, so 7 rows want 350 and 20
    // rows want 1000, more than the card's limit of 580. It then shrinks, which the zero minimum
    // height allows, and scrolls inside.
    ui::Div card =
        widgets::modal_card({.id = "stats-modal-card",
                             .width = 580,
                             .max_height = 580,
                             .padding = 20,
                             .border = r.teal,
                             .gap = 16},
                            r)
            .child(stats_header(prefers_chinese(w.appearance->locale), r, cx))
            .child(std::move(counters))
            // As tall as its rows, shrunk to what the card leaves.
            .child(ui::div()
                       .flex_shrink()
                       .min_h(ui::px(0))
                       .h(ui::px(static_cast<float>(rows->size()) * kRowPitch))
                       .w_full()
                       .child(ui::uniform_list(
                                  "stats-diagnostics-scroll", rows->size(),
                                  [figures, rows, roles, weak, zh](size_t first, size_t last,
                                                                   ui::Window&, ui::App&) {
                                      std::vector<ui::AnyElement> out;
                                      // Makes room for the whole range; the loop fills less if the
                                      // range runs past the last row. last must not be below
                                      // first, as the unsigned difference would wrap round to a
                                      // huge number.
                                      out.reserve(last - first);
                                      for (size_t i = first; i < last && i < rows->size(); ++i) {
                                          out.push_back(diagnostic_row(*figures, (*rows)[i], zh,
                                                                       roles, weak));
                                      }
                                      return out;
                                  })
                                  .size_full()
                                  .track_scroll(w.stats->diagnostics_scroll)));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top,
                                 kStatsTopOffset);
}

}  // namespace ombrix::app
