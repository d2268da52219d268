// The document toolbar: history, breadcrumbs, view modes, note actions,
// encryption, auto-save, save, the status text and the split buttons.

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_look.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/chrome/toolbar/toolbar_model.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/pane_commands.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

ui::Div history_button(std::string id, std::string glyph, bool enabled, const ThemeRoles& r) {
    ui::Div b = ui::div()
                    .id(std::move(id))
                    .px(ui::px(6))
                    .py(ui::px(2))
                    .rounded(ui::px(4))
                    .text_size(ui::px(12))
                    .flex_shrink_0()
                    .text_color(enabled ? r.text : r.border_strong);
    if (enabled) {
        b.cursor_pointer().hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); });
    }
    return std::move(b).child(ui::text(std::move(glyph)));
}

// A view-mode button: bold in its own colour while active.
ui::Div mode_button(std::string id, std::string label, bool active, ui::Rgba active_colour,
                    const ThemeRoles& r) {
    return chrome_chip(std::move(id), active ? r.panel : r.text_muted,
                       {.bg = active ? active_colour : r.border}, 10, 2, 4)
        .bg(active ? active_colour : r.panel)
        .font_weight(ui::FontWeight{active ? ui::FontWeight::BOLD : ui::FontWeight::NORMAL})
        .child(ui::text(std::move(label)));
}

ui::Div action_button(std::string id, std::string label, ui::Rgba text, const ThemeRoles& r) {
    return chrome_chip(std::move(id), text, {.bg = r.border}, 8, 4, 6)
        .bg(r.surface)
        .border_1()
        .border_color(r.border)
        .child(ui::text(std::move(label)));
}

}  // namespace

ui::Div render_top_toolbar(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& i18n = w.appearance.i18n;
    auto t = [&](std::string_view key) { return std::string(i18n.t(key)); };
    bool zh = prefers_chinese(w.appearance.locale);
    const DocumentState& d = w.doc;
    bool note = d.view_kind == ViewKind::Markdown;
    bool graph = w.graph_view.show_graph_view;
    ToolbarControls shown = toolbar_controls(note, graph);
    ModeButtons active = active_mode(note, graph, d.is_editing, d.split_preview);
    const NavigationState& nav = w.nav;

    // Both groups keep their natural widths; a column too narrow for them
    // scrolls the bar sideways instead of laying one group over the other.
    ui::Div left = ui::div().flex_row().items_center().gap(ui::px(8)).flex_shrink_0();
    left.child(history_button("toolbar-nav-back-btn", "←", nav.history_index > 0, r)
                   .on_click(on_chrome_click(
                       cx, [](AppWindow& s, ui::Window&, Cx& c) { go_back(s, c); })));
    left.child(history_button("toolbar-nav-forward-btn", "→",
                              nav.history_index + 1 < nav.history.size(), r)
                   .on_click(on_chrome_click(
                       cx, [](AppWindow& s, ui::Window&, Cx& c) { go_forward(s, c); })));
    left.child(render_breadcrumbs(w, r, cx));

    ui::Div segment = ui::div()
                          .flex_row()
                          .items_center()
                          .gap(ui::px(2))
                          .p(ui::px(2))
                          .rounded(ui::px(6))
                          .bg(r.panel)
                          .border_1()
                          .border_color(r.border)
                          .flex_shrink_0();
    if (shown.source_preview_split) {
        segment.child(
            mode_button("mode-source-btn", zh ? "源码" : "Source", active.source, r.accent, r)
                .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                    set_markdown_view_mode(s, true, false, &win, c);
                })));
        segment.child(mode_button("toggle-edit-mode-btn", zh ? "预览" : "Preview", active.preview,
                                  r.accent, r)
                          .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                              set_markdown_view_mode(s, false, false, &win, c);
                          })));
        segment.child(
            mode_button("toggle-split-btn", zh ? "分屏" : "Split", active.split, r.accent_alt, r)
                .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                    set_markdown_view_mode(s, true, true, &win, c);
                })));
    }
    segment.child(
        mode_button("toggle-view-mode", zh ? "图谱" : "Graph", active.graph, r.accent_alt, r)
            .on_click(on_chrome_click(
                cx, [](AppWindow& s, ui::Window&, Cx& c) { toggle_view_mode(s, c); })));
    left.child(std::move(segment));

    if (shown.note_actions) {
        left.child(action_button("top-template-btn", t("toolbar.template"), r.accent_alt, r)
                       .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                           open_template_modal(s, c);
                       })));
        left.child(action_button("top-slides-btn", t("toolbar.slides"), r.teal, r)
                       .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                           open_slides_mode(s, &win, c);
                       })));
        left.child(action_button("export-html-btn", t("toolbar.export_html"), r.warning, r)
                       .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                           export_current_note_html(s, c);
                       })));
        left.child(action_button("export-pdf-btn", t("toolbar.export_pdf"), r.danger, r)
                       .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                           export_current_note_pdf(s, c);
                       })));
        left.child(action_button("export-card-btn", t("toolbar.share_card"), r.success, r)
                       .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window&, Cx& c) {
                           export_current_note_share_card(s, c);
                       })));
    }

    ui::Div bar = ui::div()
                      .id("top-toolbar")
                      .w_full()
                      .h(ui::px(38))
                      .flex_shrink_0()
                      .px(ui::px(12))
                      .bg(r.chrome)
                      .border_b_1()
                      .border_color(r.border)
                      .flex_row()
                      .items_center()
                      .justify_between()
                      .gap(ui::px(16))
                      .overflow_x_scroll()
                      .child(std::move(left));
    if (!shown.right_group) return bar;

    bool encrypted = !d.path.empty() && w.vault.is_file_encrypted(d.path);
    bool agent_view = d.view_kind == ViewKind::AgentChat || d.view_kind == ViewKind::Terminal;
    ui::Div right = ui::div().flex_row().items_center().gap(ui::px(8)).flex_shrink_0();
    // In the agent and terminal views the toggle would act on a note that is
    // not on screen, so it is left out there.
    if (!agent_view) {
        right.child(
            chrome_chip("top-e2ee-toggle-btn", encrypted ? r.warning : r.text, {.bg = r.border}, 10,
                        2, 4)
                .bg(encrypted ? r.encrypted_row : r.surface)
                .border_1()
                .border_color(encrypted ? r.warning : r.border_strong)
                .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                .on_click(on_chrome_click(cx,
                                          [path = d.path](AppWindow& s, ui::Window&, Cx& c) {
                                              if (!path.empty()) toggle_file_encryption(s, path, c);
                                          }))
                .child(ui::text(t(encrypted ? "toolbar.e2ee.unlock" : "toolbar.e2ee.encrypt"))));
    }
    right.child(
        chrome_chip("toggle-autosave-btn", w.doc.auto_save ? r.accent : r.text_faint,
                    {.bg = r.border}, 8, 2, 4)
            .on_click(on_chrome_click(
                cx, [](AppWindow& s, ui::Window&, Cx& c) { toggle_auto_save(s, c); }))
            .child(ui::text(t(w.doc.auto_save ? "toolbar.autosave.on" : "toolbar.autosave.off"))));
    right.child(chrome_chip("save-note-btn", r.text, {.bg = r.border_strong}, 8, 2, 4)
                    .bg(r.border)
                    .on_click(on_chrome_click(
                        cx, [](AppWindow& s, ui::Window&, Cx& c) { save_current_note(s, c); }))
                    .child(ui::text(t("toolbar.save"))));
    // The unsaved colour follows the note's own flag, so a toast or a copied
    // link in the status text never hides unsaved edits.
    right.child(ui::div()
                    .id("toolbar-status-text")
                    .text_size(ui::px(12))
                    .whitespace_nowrap()
                    .text_color(w.doc.note_dirty ? r.warning : r.text_muted)
                    .child(ui::text(w.feedback.status_message)));
    struct Split {
        const char* id;
        const char* zh;
        const char* en;
        ui::Rgba text;
        ui::Rgba hover_border;
        void (*act)(AppWindow&, Cx&);
    };
    const Split splits[] = {
        {"toolbar-split-h-btn", "◧ 向右分屏", "◧ Split Right", r.text_muted, r.accent,
         [](AppWindow& s, Cx& c) {
             split_active_pane(s, workspace::SplitDirection::Horizontal, c);
         }},
        {"toolbar-split-v-btn", "⬒ 向下分屏", "⬒ Split Down", r.text_muted, r.accent,
         [](AppWindow& s, Cx& c) { split_active_pane(s, workspace::SplitDirection::Vertical, c); }},
        {"toolbar-split-ai-btn", "🤖 AI分屏", "🤖 Split AI", r.teal, r.teal,
         [](AppWindow& s, Cx& c) {
             split_pane_with_ai(s, workspace::SplitDirection::Horizontal, c);
         }},
        {"toolbar-split-term-btn", "💻 终端分屏", "💻 Split Terminal", r.success, r.success,
         [](AppWindow& s, Cx& c) {
             split_pane_with_terminal(s, workspace::SplitDirection::Vertical, c);
         }},
    };
    for (const Split& sp : splits) {
        right.child(
            chrome_chip(sp.id, sp.text, {.bg = r.border, .border = sp.hover_border}, 6, 2, 4)
                .bg(r.surface)
                .border_1()
                .border_color(r.border)
                .on_click(on_chrome_click(
                    cx, [act = sp.act](AppWindow& s, ui::Window&, Cx& c) { act(s, c); }))
                .child(ui::text(zh ? sp.zh : sp.en)));
    }
    return std::move(bar).child(std::move(right));
}

}  // namespace ombrix::app
