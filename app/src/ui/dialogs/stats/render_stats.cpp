// The vault statistics dialog: eight counters, the attachment clean-up and
// three diagnostic lists. Its figures are computed when it opens and after
// its actions (stats_ops.cpp), never per frame.

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/stats/stat_badge.hpp"
#include "ui/dialogs/stats/stats_ops.hpp"
#include "ui/file_tree/note_commands.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::Div small_text(std::string text, ui::Rgba color) {
    return ui::div().text_size(ui::px(12)).text_color(color).child(ui::text(std::move(text)));
}

ui::Div section(std::string title, ui::Rgba color) {
    return ui::div().flex_col().gap(ui::px(6)).child(
        small_text(std::move(title), color).font_weight(uint16_t{700}));
}

ui::Div unresolved_rows(const VaultStatistics& s, const ThemeRoles& r, Cx& cx) {
    ui::Div list = ui::div().flex_col().gap(ui::px(4));
    for (size_t i = 0; i < s.unresolved.size(); ++i) {
        const auto& [target, sources] = s.unresolved[i];
        std::string joined;
        for (const auto& name : sources) joined += (joined.empty() ? "" : ", ") + name;
        list.child(
            ui::div()
                .id(fmt::format("stats-unresolved-{}", i))
                .py(ui::px(8))
                .px(ui::px(12))
                .rounded(ui::px(6))
                .bg(r.chrome)
                .flex_row()
                .items_center()
                .justify_between()
                .child(ui::div()
                           .flex_col()
                           .child(small_text(fmt::format("[[{}]]", target), r.danger)
                                      .font_weight(uint16_t{700}))
                           .child(small_text(fmt::format("被引用自: {}", joined), r.text_faint)))
                .child(
                    ui::div()
                        .id(fmt::format("stats-create-missing-{}", i))
                        .py(ui::px(4))
                        .px(ui::px(10))
                        .rounded(ui::px(6))
                        .bg(r.success)
                        .cursor_pointer()
                        .text_size(ui::px(12))
                        .font_weight(uint16_t{700})
                        .text_color(r.panel)
                        .child(ui::text("+ 一键创建"))
                        .on_click(cx.listener([name = target](AppWindow& w, const ui::ClickEvent&,
                                                              ui::Window&, Cx& c) {
                            invalidate_vault_statistics(w);
                            create_missing_note_from_link(w, name, c);
                        }))));
    }
    return list;
}

ui::Div orphan_chips(const VaultStatistics& s, const ThemeRoles& r, Cx& cx) {
    ui::Div list = ui::div().flex_row().flex_wrap().gap(ui::px(6));
    for (size_t i = 0; i < s.orphan_notes.size(); ++i) {
        list.child(
            ui::div()
                .id(fmt::format("stats-orphan-{}", i))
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
                .child(ui::text(fmt::format("📄 {}", s.orphan_notes[i].first)))
                .on_click(cx.listener([path = s.orphan_notes[i].second](
                                          AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
                    w.stats.stats_modal_open = false;
                    invalidate_vault_statistics(w);
                    open_file_by_path_internal(w, path, vault::NodeType::Markdown, c);
                    c.notify();
                })));
    }
    return list;
}

ui::Div task_rows(const VaultStatistics& s, const ThemeRoles& r, Cx& cx) {
    ui::Div list = ui::div().flex_col().gap(ui::px(4));
    for (size_t i = 0; i < s.open_tasks.size(); ++i) {
        const vault::VaultTaskItem& task = s.open_tasks[i];
        list.child(
            ui::div()
                .id(fmt::format("stats-task-row-{}", i))
                .py(ui::px(6))
                .px(ui::px(12))
                .rounded(ui::px(6))
                .bg(r.chrome)
                .flex_row()
                .items_center()
                .justify_between()
                .gap(ui::px(8))
                .child(ui::div()
                           .id(fmt::format("stats-task-jump-{}", i))
                           .flex_1()
                           .overflow_hidden()
                           .cursor_pointer()
                           .flex_col()
                           .child(small_text(fmt::format("☐ {}", task.text), r.text))
                           .child(small_text(fmt::format("📄 {} : 第 {} 行", task.title, task.line),
                                             r.text_faint))
                           .on_click(
                               cx.listener([i](AppWindow& w, const ui::ClickEvent&, ui::Window& win,
                                               Cx& c) { jump_to_listed_task(w, i, &win, c); })))
                .child(
                    ui::div()
                        .id(fmt::format("stats-task-done-{}", i))
                        .py(ui::px(4))
                        .px(ui::px(8))
                        .rounded(ui::px(6))
                        .bg(r.success)
                        .cursor_pointer()
                        .text_size(ui::px(12))
                        .font_weight(uint16_t{700})
                        .text_color(r.panel)
                        .child(ui::text("✓ 完成"))
                        .on_click(cx.listener([i](AppWindow& w, const ui::ClickEvent&, ui::Window&,
                                                  Cx& c) { complete_listed_task(w, i, c); }))));
    }
    return list;
}

}  // namespace

ui::AnyElement render_stats_dialog(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                   Cx& cx) {
    const VaultStatistics& s = current_vault_statistics(w);
    const bool has_orphans = !s.orphan_attachments.empty();
    const char* clean_label =
        prefers_chinese(w.appearance.locale) ? "清理未引用附件" : "Clean Orphan Assets";

    ui::Div counters = ui::div().flex_row().flex_wrap().items_start().gap(ui::px(8));
    const struct {
        const char* caption;
        size_t value;
        ui::Rgba color;
    } badges[] = {
        {"📝 笔记", s.notes, r.accent},
        {"🧩 白板", s.canvases, r.accent_alt},
        {"🎨 画板", s.drawings, r.danger},
        {"📊 数据库", s.bases, r.teal},
        {"🖼️ 附件", s.images, r.warning},
        {"🔗 双向连接", s.links, r.success},
        {"☑️ 未完成待办", s.open_tasks.size(), r.warning},
        {"✍️ 总词数", s.words, r.text_strong},
    };
    for (const auto& b : badges) {
        counters.child(render_stat_badge(r, b.caption, fmt::format("{}", b.value), b.color));
    }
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

    ui::Div unresolved = section(
        fmt::format("🕸️ 未创建的目标断链 ({})", s.unresolved.size()), r.danger);
    if (s.unresolved.empty()) {
        unresolved.child(small_text("全库无悬空断链，图谱引用完整！", r.text_faint));
    } else {
        unresolved.child(unresolved_rows(s, r, cx));
    }
    ui::Div orphans =
        section(fmt::format("🏝️ 孤立笔记 · 暂无出入链 ({})", s.orphan_notes.size()),
                r.warning);
    if (s.orphan_notes.empty()) {
        orphans.child(small_text("所有笔记均已接入知识网络！", r.text_faint));
    } else {
        orphans.child(orphan_chips(s, r, cx));
    }
    ui::Div tasks =
        section(fmt::format("☑️ 全库未完成待办 ({})", s.open_tasks.size()), r.success);
    if (s.open_tasks.empty()) {
        tasks.child(small_text("全库所有 Markdown 待办均已完成！", r.text_faint));
    } else {
        tasks.child(task_rows(s, r, cx));
    }

    ui::Div card =
        ui::div()
            .id("stats-modal-card")
            .w(ui::px(580))
            .max_h(ui::px(580))
            .p(ui::px(20))
            .rounded(ui::px(12))
            .bg(r.surface)
            .border_1()
            .border_color(r.teal)
            .shadow_lg()
            .flex_col()
            .gap(ui::px(16))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .id("stats-modal-title")
                                  .text_size(ui::px(14))
                                  .font_weight(uint16_t{700})
                                  .text_color(r.teal)
                                  .child(ui::text("📊 知识库全景统计 & 断链体检")))
                       .child(ui::div()
                                  .id("stats-modal-close")
                                  .py(ui::px(2))
                                  .px(ui::px(8))
                                  .rounded(ui::px(4))
                                  .bg(r.border)
                                  .cursor_pointer()
                                  .text_size(ui::px(12))
                                  .text_color(r.text)
                                  .child(ui::text("Esc"))
                                  .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                           ui::Window&, Cx& c) {
                                      self.stats.stats_modal_open = false;
                                      invalidate_vault_statistics(self);
                                      c.notify();
                                  }))))
            .child(std::move(counters))
            .child(ui::div()
                       .id("stats-diagnostics-scroll")
                       .flex_1()
                       .min_h(ui::px(0))
                       .overflow_y_scroll()
                       .track_scroll(w.stats.diagnostics_scroll)
                       .flex_col()
                       .gap(ui::px(16))
                       .child(std::move(unresolved))
                       .child(std::move(orphans))
                       .child(std::move(tasks)));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top);
}

}  // namespace ombrix::app
