// The source-editing column of a note: insert toolbar, find bar,
// completion panel and the editor's scroll area.

#include <fmt/core.h>

#include "commands/chord_table.hpp"
#include "editor_tools/find_replace.hpp"
#include "editor_tools/insert_toolbar.hpp"
#include "i18n/locale.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/inline_completion_ops.hpp"
#include "ui/document/render_document_view.hpp"
#include "ui/find/find_ops.hpp"
#include "ui/find/find_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Builds one insert button. The edit is worked out now, from the button and the current language,
// and stored in the click handler, so a click applies exactly the edit that belongs to the label
// on screen.
ui::Div toolbar_button(const ToolbarButton& button, bool zh, const ThemeRoles& r, Cx& cx) {
    return ui::div()
        .id(std::string(button.id))
        .px(ui::rems(0.5f))
        .py(ui::rems(0.25f))
        .rounded(ui::rems(0.25f))
        .bg(r.surface)
        .hover([c = r.border](ui::StyleBuilder& s) { s.bg(c); })
        .cursor_pointer()
        .text_size(ui::rems(0.75f))
        .flex_shrink_0()
        .whitespace_nowrap()
        .text_color(r.accent)
        .child(ui::text(std::string(zh ? button.label_zh : button.label_en)))
        .on_click(cx.listener([edit = toolbar_edit(button, zh ? "zh-CN" : "en-US")](
                                  AppWindow& win, const ui::ClickEvent&, ui::Window& window,
                                  Cx& c) {
            // The change goes through update_editor, which supplies the editor context that
            // apply_toolbar_edit needs along with the editor itself.
            win.update_editor(win.doc->editor, c.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
                apply_toolbar_edit(e, edit, ecx);
            });
            // Gives the keyboard back to the note after the edit, so that typing goes on in the
            // text and not at the button.
            win.doc->editor.focus.focus(window);
            c.notify();
        }));
}

// Lays out the bar in three parts: a fixed caption, the insert buttons in a wrapping group, and
// the find toggle pushed to the right edge by its automatic margin. The caption and the toggle do
// not shrink, so the button group alone takes up a lack of width.
ui::Div render_toolbar(AppWindow& w, bool zh, const ThemeRoles& r, Cx& cx) {
    // 38 px is a minimum and not a fixed height, which is what lets the bar grow when the buttons
    // wrap.
    ui::Div bar = ui::div()
                      .id("edit-insert-toolbar")
                      .w_full()
                      .min_h(ui::px(38))
                      .flex_shrink_0()
                      .overflow_hidden()
                      .px(ui::rems(1))
                      .py(ui::px(5))
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.5f))
                      .bg(r.panel)
                      .border_b_1()
                      .border_color(r.border)
                      .child(ui::div()
                                 .mr(ui::rems(0.5f))
                                 .flex_shrink_0()
                                 .whitespace_nowrap()
                                 .text_size(ui::rems(0.75f))
                                 .text_color(r.text_faint)
                                 .child(ui::text(zh ? "快捷插入:" : "Insert:")));
    // The insert buttons give way before the find toggle, which keeps its
    // one line: in a narrow column they wrap onto a second row and the bar
    // grows, so no button is cut.
    ui::Div buttons = ui::div()
                          .id("edit-insert-buttons")
                          .flex_row()
                          .flex_wrap()
                          .items_center()
                          .gap(ui::rems(0.5f))
                          .flex_shrink()
                          .min_w(ui::px(0));
    // Calling child() on a named element adds to it in place, so the result is not needed. Each
    // button is kept from shrinking, since otherwise the row could squeeze the labels before it
    // wraps.
    for (const ToolbarButton& b : insert_toolbar_buttons())
        buttons.child(toolbar_button(b, zh, r, cx).flex_shrink_0());
    bar.child(std::move(buttons));
    // Used only for the toggle's background in this render; the click handler reads the flag
    // again.
    bool open = w.find->find_bar_open;
    bar.child(ui::div()
                  .id("edit-find-toggle-btn")
                  .ml_auto()
                  .flex_shrink_0()
                  .whitespace_nowrap()
                  .px(ui::rems(0.5f))
                  .py(ui::rems(0.25f))
                  .rounded(ui::rems(0.25f))
                  .bg(open ? r.border_strong : r.surface)
                  .hover([c = r.border](ui::StyleBuilder& s) { s.bg(c); })
                  .cursor_pointer()
                  .text_size(ui::rems(0.75f))
                  .text_color(r.warning)
                  .child(ui::text(fmt::format(fmt::runtime(zh ? "🔍 查找 ({})" : "🔍 Find ({})"),
                                              chord_display_text(ChordCommand::FindInNote))))
                  .on_click(cx.listener(
                      [](AppWindow& win, const ui::ClickEvent&, ui::Window& window, Cx& c) {
                          // Decided by the state at the time of the click. The bar can be opened
                          // or closed by other means after this element was built, and a captured
                          // flag would then do the opposite of what the user sees.
                          if (win.find->find_bar_open) {
                              close_find_bar(win, c);
                          } else {
                              // Opening is given the window and closing is not; the handler takes
                              // the window by reference and passes its address.
                              open_find_bar(win, &window, c);
                          }
                      })));
    return bar;
}

// Frames a text input for the find bar. The input entity lives in the find state and is only
// placed here, so its text and caret outlast the box, which is built anew on each render.
ui::Div input_box(const EditorInput& input, std::string id, const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .w(ui::px(220))
        .h(ui::px(28))
        .flex_shrink_0()
        .rounded(ui::rems(0.375f))
        .border_1()
        .border_color(r.border_strong)
        .bg(r.panel)
        // The input's line in the middle, its padding cut evenly.
        .flex_col()
        .justify_center()
        .overflow_hidden()
        .child(input.entity);
}

// The fixed 58 px width lines up the two rows of the find bar: in both, the input box starts 58 px
// plus one gap from the row's left edge, however long the caption is.
ui::Div bar_label(std::string_view text, ui::Rgba color) {
    return ui::div()
        .w(ui::px(58))
        .flex_shrink_0()
        .whitespace_nowrap()
        .text_size(ui::rems(0.75f))
        .text_color(color)
        .child(ui::text(std::string(text)));
}

// Sets the shared look of the find bar's buttons but neither a text color nor a click handler;
// callers chain both onto the result. The padding is in rems: 0.5 for the step buttons, 0.625 for
// the replace buttons.
ui::Div bar_button(std::string id, std::string_view label, const ThemeRoles& r, float pad_x) {
    return ui::div()
        .id(std::move(id))
        .px(ui::rems(pad_x))
        .py(ui::rems(0.25f))
        .rounded(ui::rems(0.25f))
        .bg(r.border)
        .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
        .cursor_pointer()
        .flex_shrink_0()
        .whitespace_nowrap()
        .text_size(ui::rems(0.75f))
        .child(ui::text(std::string(label)));
}

// Draws the find and replace rows from the find state. Nothing is searched here: the counter shows
// the stored match index and number of matches, and the handlers pass on to the find operations,
// which take the window and so work on its state at the click.
ui::Div render_find_bar(AppWindow& w, bool zh, const ThemeRoles& r, Cx& cx) {
    const FindState& f = *w.find;
    // The close button's automatic left margin takes up the free space, which keeps it at the
    // right edge while the other items stay together on the left.
    ui::Div find_row =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::rems(0.5f))
            .child(bar_label(zh ? "查找:" : "Find:", r.warning))
            .child(input_box(f.find_input, "find-input-box", r))
            .child(ui::div()
                       .id("find-match-counter")
                       .flex_shrink_0()
                       .whitespace_nowrap()
                       .text_size(ui::rems(0.75f))
                       .text_color(r.text_muted)
                       .child(ui::text(
                           find_counter_text(f.find_match_index, f.find_matches.size(), zh))))
            .child(bar_button("find-prev-btn", zh ? "▲ 上一个" : "▲ Prev", r, 0.5f)
                       .text_color(r.text)
                       .on_click(cx.listener(
                           [](AppWindow& win, const ui::ClickEvent&, ui::Window&, Cx& c) {
                               // Both step buttons use the same operation and differ only in the
                               // direction, so a change to stepping belongs there and not in the
                               // handlers.
                               step_find_match(win, FindDirection::Backward, c);
                           })))
            .child(bar_button("find-next-btn", zh ? "▼ 下一个" : "▼ Next", r, 0.5f)
                       .text_color(r.text)
                       .on_click(cx.listener(
                           [](AppWindow& win, const ui::ClickEvent&, ui::Window&, Cx& c) {
                               step_find_match(win, FindDirection::Forward, c);
                           })))
            .child(ui::div()
                       .id("find-close-btn")
                       .ml_auto()
                       .px(ui::rems(0.5f))
                       .py(ui::rems(0.25f))
                       .rounded(ui::rems(0.25f))
                       .cursor_pointer()
                       .text_size(ui::rems(0.75f))
                       .text_color(r.danger)
                       .child(ui::text("✕"))
                       .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { close_find_bar(win, c); })));
    // Replace All starts from the common button and then sets its own background, hover color and
    // weight. These calls have to come after bar_button, which has already set a background and a
    // hover color.
    ui::Div replace_row =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::rems(0.5f))
            .child(bar_label(zh ? "替换为:" : "Replace:", r.accent))
            .child(input_box(f.replace_input, "replace-input-box", r))
            .child(bar_button("replace-one-btn", zh ? "替换当前" : "Replace", r, 0.625f)
                       .text_color(r.text)
                       .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { replace_current_match(win, c); })))
            .child(bar_button("replace-all-btn", zh ? "全部替换" : "Replace All", r, 0.625f)
                       .bg(r.accent)
                       .hover([c = r.lavender](ui::StyleBuilder& s) { s.bg(c); })
                       .font_weight(700)
                       .text_color(r.panel)
                       .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { replace_all_matches(win, c); })));
    // Full width and not shrinking, so the bar keeps its height and the editor's scroll area below
    // gives up the space.
    return ui::div()
        .id("find-bar")
        .w_full()
        .flex_shrink_0()
        .flex_col()
        .gap(ui::rems(0.375f))
        .px(ui::rems(1))
        .py(ui::rems(0.375f))
        .bg(r.chrome)
        .border_b_1()
        .border_color(r.border)
        .child(std::move(find_row))
        .child(std::move(replace_row));
}

// The look of the completion panel for one kind of candidate. The texts are views, which is fine
// for the string literals kind_look puts in; text built at run time would need an owner that
// outlives the struct.
struct KindLook {
    std::string_view label_zh;
    std::string_view label_en;
    std::string_view open;  // before the query in the header
    ui::Rgba header;
    // Text color of the candidates; the header color also serves as the panel's bottom border and
    // the border of the selected candidate.
    ui::Rgba chip;
};

// The values are given by position, so their order must follow the fields of KindLook: the two
// labels, the opening mark, then the header and chip colors. Two neighboring fields of the same
// type could be swapped without a compile error.
KindLook kind_look(InlineCompletionKind kind, const ThemeRoles& r) {
    switch (kind) {
        case InlineCompletionKind::WikiLink:
            return {"🔗 双链补全", "🔗 WikiLink", "[[", r.accent, r.accent_alt};
        case InlineCompletionKind::Tag:
            return {"🏷️ 标签补全", "🏷️ Tag", "#", r.warning, r.warning};
        case InlineCompletionKind::SlashCommand:
            break;
    }
    // Slash commands leave the switch and end here, so the function returns a look for a value
    // outside the enumeration too.
    return {"⚡ 斜杠命令", "⚡ Slash Cmd", "/", r.success, r.success};
}

// Draws the candidates for what is being typed as a wrapping row of chips between a header and a
// key hint. The header repeats the opening mark and the query: a tag query "wo" in English gives
// "🏷️ Tag (#wo):". The choice of candidates is the caller's; this function only shows them.
ui::Div render_completion_panel(AppWindow& w, const InlineCandidates& c, bool zh,
                                const ThemeRoles& r, Cx& cx) {
    KindLook look = kind_look(c.kind, r);
    ui::Div panel =
        ui::div()
            .id("inline-completion-panel")
            .w_full()
            .flex_shrink_0()
            .flex_row()
            .flex_wrap()
            .items_center()
            .gap(ui::rems(0.5f))
            .px(ui::rems(1))
            .py(ui::rems(0.375f))
            .bg(r.chrome)
            .border_b_1()
            .border_color(look.header)
            .child(ui::div()
                       .id("ac-header")
                       .text_size(ui::rems(0.75f))
                       .font_weight(700)
                       .text_color(look.header)
                       .child(ui::text(fmt::format("{} ({}{}):", zh ? look.label_zh : look.label_en,
                                                   look.open, c.query))));
    // An empty list is taken to mean that candidates are still on their way, not that there are
    // none. The header and footer are drawn all the same, so the panel stays in place when the
    // items arrive.
    if (c.items.empty()) {  // loading
        panel.child(ui::div()
                        .id("ac-loading")
                        .text_size(ui::rems(0.75f))
                        .text_color(r.text_faint)
                        .child(ui::text(zh ? "加载中…" : "Loading…")));
    }
    // The stored selection is turned into an index for the list as it is now, since the list can
    // change under it while the user types. With no items the loop below does not run and the
    // value goes unused.
    size_t selected = shown_completion_index(w.doc->completion_selected, c.items.size());
    // The index also goes into each chip's id, which keeps the ids distinct even when two
    // candidates have the same label.
    for (size_t i = 0; i < c.items.size(); ++i) {
        bool on = i == selected;
        panel.child(ui::div()
                        .id(fmt::format("ac-candidate-{}", i))
                        .px(ui::rems(0.5f))
                        .py(ui::rems(0.125f))
                        .rounded(ui::rems(0.25f))
                        .border_1()
                        .border_color(on ? look.header : r.border_strong)
                        .bg(on ? r.border : r.surface)
                        .hover([h = r.border_strong](ui::StyleBuilder& s) { s.bg(h); })
                        .cursor_pointer()
                        .text_size(ui::rems(0.75f))
                        .font_weight(on ? 700 : 400)
                        .text_color(look.chip)
                        .child(ui::text(c.items[i].label))
                        .on_click(cx.listener([kind = c.kind, insert = c.items[i].insert](
                                                  AppWindow& win, const ui::ClickEvent&,
                                                  ui::Window& window, Cx& ctx) {
                            // The kind and the insert text were captured by value because `c` is
                            // only a reference into the caller's candidates, while the click comes
                            // after this render. What goes into the note is the item's insert
                            // text, which may differ from the label shown. The window is passed
                            // along as well.
                            apply_inline_completion_item(win, kind, insert, &window, ctx);
                        })));
    }
    // Only a reminder of the keys: nothing here handles them. The automatic margin moves it to the
    // right end of its row.
    panel.child(ui::div()
                    .id("ac-footer")
                    .ml_auto()
                    .text_size(ui::rems(0.75f))
                    .text_color(r.text_faint)
                    .child(ui::text(zh ? "↑↓ 切换 · Tab 补全 · Esc 取消"
                                       : "↑↓ Navigate · Tab Complete · Esc Cancel")));
    return panel;
}

}  // namespace

// Stacks the column from top to bottom: toolbar, find bar, completion panel, editor. The first
// three do not shrink and the middle two appear only when needed, so the editor's area gives up or
// regains height as they come and go.
ui::Div render_edit_mode_view(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // The language is settled once and handed down as a flag, so all parts of the column agree
    // within one render.
    bool zh = prefers_chinese(w.appearance->locale);
    ui::Div column = ui::div()
                         .id("edit-mode-view")
                         .size_full()
                         .flex_col()
                         .overflow_hidden()
                         .child(render_toolbar(w, zh, r, cx));
    // The bar is left out of the tree while closed, not hidden; its inputs are kept in the find
    // state and come back when it opens.
    if (w.find->find_bar_open) column.child(render_find_bar(w, zh, r, cx));
    // Only while completing what was typed: a caret put inside "[[…]]" by a
    // click (or a right-click for the menu) shows no bar.
    if (w.doc->editor.entity.read(cx.app()).completion_active) {
        // The active flag alone is not enough: there may be no candidates for the text at the
        // caret, and then no panel is drawn.
        if (auto candidates = current_inline_candidates(w, cx.app()))
            column.child(render_completion_panel(w, *candidates, zh, r, cx));
    }
    // The editor takes the remaining height. The zero minimum height matters, since a flex item
    // otherwise does not shrink below its content, and a long note would stretch the column
    // instead of scrolling. The scroll handle belongs to the document state, so the position
    // survives the rebuilding of these elements.
    return std::move(column).child(ui::div()
                                       .id("editor-source-scroll")
                                       .w_full()
                                       .flex_1()
                                       .flex_col()
                                       .min_h(ui::px(0))
                                       .overflow_y_scroll()
                                       .track_scroll(w.doc->editor_scroll)
                                       .child(w.doc->editor.entity));
}

}  // namespace ombrix::app
