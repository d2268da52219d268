// The bottom status bar: the view's mode, the status text, link counts,
// text metrics, update progress and the terminal and theme toggles.

#include "i18n/locale.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_look.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/chrome/status_bar/status_model.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/update/update_state.hpp"
#include "ui/vault_session/background_index.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

}  // namespace

// Builds a left group (mode and message) and a right group whose chips are appended in the order
// they appear: links, metrics, update, terminal, theme. Both groups are moved into the bar at the
// end, so anything added to them has to come before that. The window's state pointers followed
// here must already be set.
ui::Div render_bottom_status_bar(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& i18n = w.appearance->i18n;
    bool zh = prefers_chinese(w.appearance->locale);
    const DocumentState& d = *w.doc;
    // Decides two things below: whether the link chip is there at all, and whether the metrics
    // chip shows counts or just the document's title.
    bool note = d.view_kind == ViewKind::Markdown;

    ModeLabel mode = status_mode_label({.kind = d.view_kind,
                                        .graph_view = w.graph_view->show_graph_view,
                                        .is_editing = d.is_editing,
                                        .split_preview = d.split_preview});
    // An empty key marks an inline pair. The agent chat view, for example, has no key, so `zh`
    // picks between "AI 助手" and "AI Chat", while a split Markdown view is looked up in the
    // registry as "status.mode.split".
    std::string mode_text =
        mode.key.empty() ? std::string(zh ? mode.zh : mode.en) : std::string(i18n.t(mode.key));

    // A message too long to sit beside the counts takes the bar's whole
    // width (the counts move to a line below) and wraps there.
    ui::Div left = ui::div()
                       .id("status-left")
                       .flex_row()
                       .items_center()
                       .gap(ui::px(12))
                       .flex_shrink()
                       .min_w(ui::px(0))
                       .max_w(ui::relative(1))
                       .min_h(ui::px(23))  // with the bar's top border, 24 px
                       .overflow_hidden()
                       .child(ui::div()
                                  .id("status-mode-label")
                                  .text_color(r.accent)
                                  .whitespace_nowrap()
                                  .flex_shrink_0()
                                  .child(ui::text(std::move(mode_text))))
                       .child(ui::div()
                                  .id("status-message")
                                  .text_color(w.feedback->status_is_error ? r.danger : r.text_faint)
                                  .flex_shrink()
                                  .min_w(ui::px(0))
                                  // A long message wraps (the bar grows a
                                  // line): it is often the only word a
                                  // command says.
                                  .child(ui::text(w.feedback->status_message)));

    // This group does not shrink, so the left one gives way when space is short. ml_auto keeps it
    // at the right edge even when it has wrapped to a line of its own, where justify_between has
    // nothing to push it away from.
    ui::Div right =
        ui::div().flex_row().items_center().gap(ui::px(12)).flex_shrink_0().h(ui::px(23)).ml_auto();
    if (note) {
        // Counts only: no name lists are built for a note with many links.
        // Until the vault's first index lands the counts are not known yet.
        // The note's node is the one its path has (a note that shares its
        // name with another is named by its path).
        const bool known = !vault_index_pending(w);
        // While the index is pending no node is looked up; the title only fills the variable,
        // since both counts below then show "…".
        const std::string_view node = known ? w.graph.name_of(d.path, d.title) : d.title;
        std::string out = known ? std::to_string(w.graph.forward_link_count(node)) : "…";
        std::string back = known ? std::to_string(w.graph.backlink_count(node)) : "…";
        right.child(chrome_chip("status-links-jump", r.accent_alt, {.text = r.text_strong}, 0, 0, 0)
                        .on_click(on_chrome_click(cx,
                                                  [](AppWindow& s, ui::Window&, Cx& c) {
                                                      // Choosing the tab alone would show nothing while
                                                      // the sidebar is closed, so the click opens it as
                                                      // well.
                                                      s.chrome->right_sidebar_open = true;
                                                      s.right_sidebar->right_panel_tab =
                                                          RightPanelTab::Links;
                                                      c.notify();
                                                  }))
                        .child(ui::text(i18n.tf("status.links", {{"out", out}, {"back", back}}))));
    }
    std::string metrics_text;
    if (note) {
        // The revision comes from the editor entity but the text from the document. Size and
        // buffer address go into the key too, so a text that differs in either is taken as new
        // even if the revision number is the same.
        uint64_t revision = d.editor.entity.read(cx.app()).content_revision();
        FrameMetrics shown = text_metrics_for_frame(w.chrome->status_metrics,
                                                    {.editor_revision = revision,
                                                     .path = d.path,
                                                     .size = d.raw_text.size(),
                                                     .data = d.raw_text.data()},
                                                    d.raw_text, cx.app().now());
        if (shown.recount_in && !w.chrome->status_metrics.wake_pending) {
            // One wake-up at a time: it draws again, and that frame counts
            // the text or, while typing goes on, asks for the next one.
            w.chrome->status_metrics.wake_pending = true;
            // Suppose a long note is edited at 0 ms and again at 200 ms. The first edit arms a 300
            // ms timer and the second finds it pending. At 300 ms the text has been quiet for only
            // 100 ms, so that frame arms another timer for 200 ms, and the frame at 500 ms counts.
            cx.timer(*shown.recount_in, [](AppWindow& s, Cx& c) {
                  // Has to be cleared by the time the next frame is drawn: were it still set, that
                  // frame could not arm a further timer, and the old figures would stay until
                  // something else caused a redraw.
                  s.chrome->status_metrics.wake_pending = false;
                  c.notify();
              }).detach();
        }
        // Points into the window's memo, which a later count overwrites, so the figures are turned
        // into text here and the pointer is not kept.
        const TextMetrics& m = *shown.metrics;
        metrics_text = i18n.tf("status.metrics", {{"lines", std::to_string(m.lines)},
                                                  {"words", std::to_string(m.words)},
                                                  {"chars", std::to_string(m.chars)},
                                                  {"mins", std::to_string(m.minutes)}});
    } else {
        metrics_text = d.title;
    }
    right.child(chrome_chip("status-metrics-jump", r.text_muted, {.text = r.accent}, 0, 0, 0)
                    .on_click(on_chrome_click(cx,
                                              [](AppWindow& s, ui::Window&, Cx& c) {
                                                  // The graph is indexed from the vault before the
                                                  // stats dialog opens, so the dialog starts from
                                                  // current data. Doing it in the click handler keeps
                                                  // that work out of ordinary frames.
                                                  s.graph.index_vault(s.vault);
                                                  s.stats->stats_modal_open = true;
                                                  c.notify();
                                              }))
                    .child(ui::text(std::move(metrics_text))));

    // At most one of the two chips below is added. For a status with nothing to say the kind is
    // None and the segment takes no room.
    UpdateSegment update = update_segment(w.update->update_status, zh);
    if (update.kind == UpdateSegmentKind::Restart) {
        right.child(chrome_chip("status-update-restart-btn", r.panel, {.bg = r.teal}, 8, 2, 4)
                        .bg(r.success)
                        .font_weight(uint16_t{700})
                        .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&,
                                                         Cx& c) { restart_to_apply_update(s, c); }))
                        .child(ui::text(std::move(update.text))));
    } else if (update.kind == UpdateSegmentKind::Progress) {
        right.child(chrome_chip("status-update-progress", r.accent, {}, 8, 2, 4)
                        .bg(r.border)
                        .on_click(on_chrome_click(cx,
                                                  [](AppWindow& s, ui::Window&, Cx& c) {
                                                      s.settings->settings_open = true;
                                                      c.notify();
                                                  }))
                        .child(ui::text(std::move(update.text))));
    }

    // Two separate facts drive the terminal chip. A running session wins the text colour and the
    // label, while an open drawer alone sets the background and border. A session running behind a
    // closed drawer thus shows the warning colour on the plain chrome background.
    bool open = w.terminal->terminal_open;
    bool running = w.terminal->session.running;
    right.child(chrome_chip("status-terminal-btn",
                            running ? r.warning
                            : open  ? r.accent
                                    : r.text_muted,
                            {.bg = r.border}, 6, 2, 4)
                    .bg(open ? r.border : r.chrome)
                    .border_1()
                    .border_color(open ? r.accent : r.border)
                    .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win,
                                                     Cx& c) { toggle_terminal(s, c, &win); }))
                    .child(ui::text(std::string(
                        i18n.t(running ? "status.terminal.running" : "status.terminal")))));
    // The label follows the theme now in force, not the one a click would switch to.
    right.child(chrome_chip("status-theme-toggle", r.warning, {}, 0, 0, 0)
                    .on_click(on_chrome_click(
                        cx, [](AppWindow& s, ui::Window&, Cx& c) { toggle_theme(s, c); }))
                    .child(ui::text(std::string(i18n.t(
                        w.appearance->light_mode ? "status.theme.light" : "status.theme.dark")))));

    // The height is a minimum and the row may wrap, so a long message makes the bar taller instead
    // of being cut to one line. Only a horizontal gap is set, which leaves no extra space between
    // wrapped lines.
    return ui::div()
        .id("status-bar")
        .w_full()
        .min_h(ui::px(24))
        .flex_shrink_0()
        .px(ui::px(12))
        .flex_row()
        .flex_wrap()
        .gap_x(ui::px(12))
        .items_center()
        .justify_between()
        .bg(r.panel)
        .border_t_1()
        .border_color(r.border)
        .text_size(ui::px(12))
        .child(std::move(left))
        .child(std::move(right));
}

}  // namespace ombrix::app
