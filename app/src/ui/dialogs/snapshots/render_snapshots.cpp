// The snapshot dialog: the note's snapshots on the left, the comparison of
// the selected one with the note's file on the right (a uniform list, so a
// long note costs only its visible rows).

#include <fmt/core.h>

#include "i18n/pick_text.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/snapshots/snapshot_ops.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::Div small(std::string text, ui::Rgba color) {
    return ui::div().text_size(ui::px(12)).text_color(color).child(ui::text(std::move(text)));
}

// Builds one clickable entry of the list. The size is given in units of 1024 bytes with one
// decimal, so 1536 bytes read 1.5 KB. The element's id is made from the snapshot's id, not its
// position, so it stays the same when the list grows. The click handler takes its own copy of that
// id, since it runs later, when the item it was drawn from may have been replaced.
ui::Div snapshot_row(const vault::SnapshotItem& item, bool selected, const ThemeRoles& r,
                     std::string_view locale, Cx& cx) {
    std::string label = item.before_restore
                            ? std::string(pick_text(locale, "恢复前自动备份", "Before restore"))
                            : std::string(pick_text(locale, "历史版本", "Snapshot"));
    return ui::div()
        .id(fmt::format("snap-item-{}", item.id))
        .p(ui::px(8))
        .rounded(ui::px(6))
        .bg(selected ? r.border : r.chrome)
        .border_1()
        .border_color(selected ? r.accent : r.border)
        .hover([h = r.border_strong](ui::StyleBuilder& s) { s.bg(h); })
        .cursor_pointer()
        .flex_col()
        .gap(ui::px(2))
        .child(small(label, selected ? r.accent : r.text).font_weight(uint16_t{700}))
        .child(
            small(fmt::format("{:.1f} KB · {}", static_cast<double>(item.size) / 1024.0, item.id),
                  r.text_faint))
        .on_click(cx.listener([id = item.id](AppWindow& w, const ui::ClickEvent&, ui::Window&,
                                             Cx& c) { select_snapshot(w, id, c); }));
}

// Draws one line of the comparison, its mark already in the text. The fixed height of 20 and the
// ban on wrapping belong together: the uniform list below counts on rows of equal height, so a
// long line is cut off instead of growing downwards. An empty line is drawn as one space, so that
// the row still holds some text.
ui::AnyElement diff_row(const SnapshotDiffRow& row, const ThemeRoles& r) {
    // These start values serve the Same kind: a fully transparent background and faint text. The
    // two branches below replace both.
    ui::Rgba bg = ui::rgba(0x00000000);
    ui::Rgba fg = r.text_faint;
    if (row.kind == SnapshotDiffRow::Kind::Snapshot) {
        fg = r.success;
        // The tint is the text colour itself with a lower alpha: 0x22 is 34, and 34 / 255 is about
        // 0.13.
        bg = fg;
        bg.a = 0x22 / 255.0f;
    } else if (row.kind == SnapshotDiffRow::Kind::Note) {
        fg = r.danger;
        bg = fg;
        bg.a = 0x22 / 255.0f;
    }
    return ui::AnyElement(ui::div()
                              .h(ui::px(20))
                              .w_full()
                              .flex()
                              .items_center()
                              .px(ui::px(4))
                              .text_size(ui::px(12))
                              .font_family("Menlo")
                              .overflow_hidden()
                              .rounded(ui::px(4))
                              .bg(bg)
                              .text_color(fg)
                              .whitespace_nowrap()
                              .child(ui::text(row.text.empty() ? std::string(" ") : row.text)));
}

}  // namespace

// Builds the dialog anew from the window's state: the list pane, the comparison pane, then the
// card that holds both under its header. The buttons keep no state of their own; their handlers
// change the window's SnapshotDialogState or call the operations of snapshot_ops.hpp, and a later
// frame shows the outcome.
ui::AnyElement render_snapshots_dialog(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                       Cx& cx) {
    // Has to come first, since it may replace the items and the rows that the code below reads and
    // that the diff list keeps a pointer to. When the open note is already listed it returns at
    // once, so a call while drawing costs little more than a path comparison.
    refresh_snapshot_dialog(w, cx.app());
    const SnapshotDialogState& s = *w.snapshots;
    const std::string_view locale = w.appearance->locale;

    ui::Div list = ui::div()
                       .id("snapshot-list-scroll")
                       .w(ui::px(220))
                       .h_full()
                       .p(ui::px(8))
                       .rounded(ui::px(8))
                       .bg(r.panel)
                       .border_1()
                       .border_color(r.border)
                       .overflow_y_scroll()
                       .flex_col()
                       .gap(ui::px(6));
    if (s.snapshot_items.empty()) {
        list.child(small(std::string(pick_text(locale, "暂无快照，点击上方按钮创建第一份版本快照。",
                                               "No snapshots yet: take the first one with the "
                                               "button above.")),
                         r.border_muted)
                       .id("snapshot-list-empty")
                       .p(ui::px(12)));
    } else {
        ui::Div rows = ui::div().flex_col().gap(ui::px(4));
        for (const auto& item : s.snapshot_items) {
            // selected_snapshot is an optional, and an empty one is unequal to any id, so no entry
            // is highlighted before a pick. A selected id that is not in the list highlights
            // nothing either.
            rows.child(snapshot_row(item, s.selected_snapshot == item.id, r, locale, cx));
        }
        list.child(std::move(rows));
    }

    // Takes the width that the fixed 220 of the list leaves. The zero minimum width lets the pane
    // be narrower than its longest diff line, which does not wrap; without it such a line could
    // push the pane beyond the card.
    ui::Div compare = ui::div()
                          .id("snapshot-compare")
                          .flex_1()
                          .min_w(ui::px(0))
                          .overflow_hidden()
                          .h_full()
                          .p(ui::px(12))
                          .rounded(ui::px(8))
                          .bg(r.panel)
                          .border_1()
                          .border_color(r.border)
                          .flex_col()
                          .gap(ui::px(8));
    // The restore button is built only in the other branch, so with nothing selected this dialog
    // offers no way to start a restore.
    if (!s.selected_snapshot) {
        compare.child(small(std::string(pick_text(locale, "请在左侧选择一个历史快照查看改动。",
                                                  "Pick a snapshot on the left to see its "
                                                  "changes.")),
                            r.border_muted));
    } else {
        compare.child(
            ui::div()
                .flex_row()
                .items_center()
                .justify_between()
                .pb(ui::px(8))
                .border_b_1()
                .border_color(r.border)
                .child(small(std::string(pick_text(locale, "快照改动对比 (- 当前笔记 / + 快照版本)",
                                                   "Changes (- current note / + snapshot)")),
                             r.text_muted))
                .child(small(std::string(pick_text(locale, "⏮️ 回滚到此版本",
                                                   "⏮️ Restore This Version")),
                             r.panel)
                           .id("snapshot-restore-btn")
                           .py(ui::px(2))
                           .px(ui::px(10))
                           .rounded(ui::px(6))
                           .bg(r.success)
                           .hover([h = r.teal](ui::StyleBuilder& st) { st.bg(h); })
                           .cursor_pointer()
                           .font_weight(uint16_t{700})
                           .on_click(
                               cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                              Cx& c) { restore_selected_snapshot(self, c); }))));
    }
    // Three states end here: nothing selected, a comparison that could not be made, which
    // compare_selected leaves as an empty optional, and one that came back without a line. The
    // optional is tested first because the second half dereferences it.
    if (!s.diff_rows || s.diff_rows->empty()) {
        compare.child(ui::div()
                          .id("snapshot-diff-scroll")
                          .flex_1()
                          .font_family("Menlo")
                          .text_size(ui::px(12))
                          .child(small(std::string(pick_text(locale, "无差异或尚未选择快照",
                                                             "No differences, or no snapshot "
                                                             "picked")),
                                       r.border_muted)));
    } else {
        // The rows live in the dialog's state, which no update changes
        // while this frame is built.
        const std::vector<SnapshotDiffRow>* all = &*s.diff_rows;
        // The row callback can run after this function has returned, so it takes the colours by
        // value; r is only a reference lent by the caller.
        const ThemeRoles roles = r;
        // The zero minimum height lets this box shrink to the space under the heading, so the list
        // scrolls inside it and does not stretch to its full length: 1000 rows of 20 would want
        // 20000 pixels in a card 520 high.
        compare.child(
            ui::div()
                .flex_1()
                .min_h(ui::px(0))
                .w_full()
                .font_family("Menlo")
                .text_size(ui::px(12))
                .child(ui::uniform_list(
                           "snapshot-diff-scroll", s.diff_rows->size(),
                           [all, roles](size_t first, size_t last, ui::Window&, ui::App&) {
                               std::vector<ui::AnyElement> rows;
                               // The range runs from first up to but not including last, so 10 to
                               // 30 builds 20 rows. The check against the vector's size keeps the
                               // index in bounds should the range reach past the end.
                               for (size_t i = first; i < last && i < all->size(); ++i) {
                                   rows.push_back(diff_row((*all)[i], roles));
                               }
                               return rows;
                           })
                           .track_scroll(w.snapshots->diff_scroll)
                           .size_full()));
    }

    // The title's format text is picked by language at run time, hence fmt::runtime, and neither
    // translation may hold more than the one placeholder, or formatting throws. The note's title
    // goes in as an argument, so braces in it are printed as they stand.
    ui::Div card =
        ui::div()
            .id("snapshot-modal-card")
            .w(ui::px(760))
            .h(ui::px(520))
            .p(ui::px(20))
            .rounded(ui::px(16))
            .bg(r.surface)
            .border_1()
            .border_color(r.border)
            .shadow_xl()
            .flex_col()
            .gap(ui::px(12))
            .child(
                ui::div()
                    .flex_row()
                    .items_center()
                    .justify_between()
                    .child(
                        ui::div()
                            .flex_row()
                            .items_center()
                            .gap(ui::px(8))
                            .child(ui::div().text_size(ui::px(20)).child(ui::text("📸")))
                            .child(ui::div()
                                       .id("snapshot-modal-title")
                                       .text_size(ui::px(14))
                                       .font_weight(uint16_t{700})
                                       .text_color(r.text)
                                       .child(ui::text(fmt::format(
                                           fmt::runtime(pick_text(locale, "版本快照与历史对比: {}",
                                                                  "Snapshots of {}")),
                                           w.doc->title)))))
                    .child(
                        ui::div()
                            .flex_row()
                            .items_center()
                            .gap(ui::px(8))
                            .child(small(std::string(pick_text(locale, "📸 拍摄新快照",
                                                               "📸 Take Snapshot")),
                                         r.panel)
                                       .id("snapshot-create-new-btn")
                                       .py(ui::px(4))
                                       .px(ui::px(10))
                                       .rounded(ui::px(6))
                                       .bg(r.accent)
                                       .hover([h = r.lavender](ui::StyleBuilder& st) { st.bg(h); })
                                       .cursor_pointer()
                                       .font_weight(uint16_t{700})
                                       .on_click(cx.listener(
                                           [](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                              Cx& c) { create_snapshot_from_dialog(self, c); })))
                            .child(
                                small("✕", r.text)
                                    .id("snapshot-modal-close-btn")
                                    .py(ui::px(4))
                                    .px(ui::px(8))
                                    .rounded(ui::px(6))
                                    .bg(r.border)
                                    .hover(
                                        [h = r.border_strong](ui::StyleBuilder& st) { st.bg(h); })
                                    .cursor_pointer()
                                    .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                             ui::Window&, Cx& c) {
                                        // Does the same as the close function in
                                        // snapshots_overlay.cpp, and the two have to stay in step.
                                        // Without the reset below, opening the dialog again on the
                                        // same note would show the old list and comparison, since
                                        // refresh_snapshot_dialog skips a note it has already
                                        // listed. The selection is left as it is.
                                        self.snapshots->snapshot_modal_open = false;
                                        self.snapshots->listed_note.reset();
                                        c.notify();
                                    })))))
            .child(ui::div()
                       .flex_1()
                       .min_h(ui::px(0))
                       .flex_row()
                       .gap(ui::px(12))
                       .overflow_hidden()
                       .child(std::move(list))
                       .child(std::move(compare)));
    return render_modal_backdrop(overlay, r, cx, std::move(card));
}

}  // namespace ombrix::app
