// Code blocks (language label, fold and copy buttons, numbered lines
// coloured by the editor's highlighter) and display formulas (their TeX
// source in a serif font).

#include <fmt/core.h>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/highlight.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "theme/token_colors.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/code_block_lines.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/preview/render_preview_block.hpp"
#include "ui/widgets/bounds_probe.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Shared by the full and the windowed body, so a block keeps its typeface whichever way its lines
// are built.
constexpr const char* kCodeFont = "DejaVu Sans Mono";
constexpr const char* kMathFont = "DejaVu Serif";

// Styles a button but attaches no action; callers add the mouse handler to the returned element.
// The hover closure copies its colour because it runs after this call, when the reference `r` may
// no longer be valid. Ids must carry the block's index to stay distinct between blocks.
ui::Div card_button(std::string id, std::string label, ui::Rgba color, const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .py(ui::px(2))
        .px(ui::px(8))
        .rounded(ui::px(4))
        .bg(r.border)
        .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
        .cursor_pointer()
        .text_size(ui::px(12))
        .text_color(color)
        .child(ui::text(std::move(label)));
}

// Line `i`: its number, then its text coloured by the highlighter. A row of
// a windowed block never wraps and is as wide as its text.
ui::Div code_line_row(size_t i, std::string_view line, std::string_view language, bool light,
                      const ThemeRoles& r, float number_width, bool windowed) {
    ui::Div text_box = ui::div();
    // In a windowed block the text may not shrink, so a long line overflows and the container can
    // scroll sideways. Otherwise the text takes the width left beside the number and wraps inside
    // it.
    if (windowed) {
        text_box.flex_shrink_0();
    } else {
        text_box.flex_1();
    }
    // A blank line is given one space so that its row still holds text, which keeps the row as
    // tall as the others when no height is set on it.
    if (line.empty()) {
        text_box.child(ui::text(" "));
    } else {
        // The highlighter sees this one line and the language, with no state from the lines before
        // it. That is what lets a windowed block colour any row without going through the rows
        // above.
        const std::vector<markdown::HighlightSpan> spans =
            markdown::highlight_code_line(line, language);
        std::vector<ui::StyledRange> ranges;
        ranges.reserve(spans.size());
        for (const markdown::HighlightSpan& span : spans) {
            // The span offsets are used unchanged as offsets into the styled text, so that text
            // has to be the very line that was highlighted, with nothing trimmed or added.
            ranges.push_back({.start = span.start,
                              .end = span.end,
                              .style = {.color = ui::rgb(token_rgb_for(span.kind, light))}});
        }
        text_box.child(ui::styled_text(std::string(line), std::move(ranges)));
    }
    return ui::div()
        .flex_row()
        .items_start()
        .gap(ui::px(12))
        .child(ui::div()
                   .w(ui::px(number_width))
                   .flex_shrink_0()
                   .flex_row()
                   .justify_end()
                   .text_color(r.border_strong)
                   .child(ui::text(std::to_string(i + 1))))
        .child(std::move(text_box));
}

// Stands in for rows that are not built. It must not shrink, or the scroll height would fall short
// and the visible rows would move.
ui::Div lines_spacer(float height) {
    return ui::div().w(ui::px(1)).h(ui::px(height)).flex_shrink_0();
}

// The lines of a long block near the viewport, spacers of their exact
// height for the others. The rows never wrap: the lines scroll sideways
// (a vertical wheel passes on to the page, the lines' height being their
// own). Records where the lines were drawn into `lines_bounds`.
ui::Div windowed_lines(const CodeWindow& window, std::string_view language, bool light,
                       const ThemeRoles& r, std::shared_ptr<ui::Bounds> lines_bounds) {
    // The caller must have checked that `kept` is set; `render_code_block` picks the windowed path
    // only when it is.
    const KeptCodeBlock& kept = *window.kept;
    const size_t count = kept.lines.size();
    // `top` and `bottom` bound the part in view. The result is a half-open range, `first` up to
    // but not including `last`, with the heights that replace the lines on either side.
    const LineWindow range = kept.window(window.top, window.bottom);
    // Sized from the total number of lines, not from the rows in view, so the number column keeps
    // its width while scrolling.
    const float number_width = code_line_number_width(count);
    ui::Div lines = ui::div()
                        .flex_col()
                        .items_start()
                        .gap(ui::px(kCodeLineGap))
                        .whitespace_nowrap()
                        .overflow_scroll();
    // The column adds its gap after the spacer as after any row. For 3 skipped lines the spacer
    // therefore has to cover 3 line heights and 2 gaps, the third gap being the column's own.
    if (range.first > 0) lines.child(lines_spacer(range.before));
    for (size_t i = range.first; i < range.last; ++i) {
        // The fixed height ties each row to the arithmetic behind the spacers; a row sized by its
        // content could drift from it.
        lines.child(code_line_row(i, kept.lines.line(i), language, light, r, number_width, true)
                        .h(ui::px(kCodeLineHeight))
                        .flex_shrink_0());
    }
    if (range.last < count) lines.child(lines_spacer(range.after));
    // The probe runs when the element is laid out, after this function has returned, so it shares
    // ownership of the bounds it writes to.
    return lines.child(bounds_probe(
        [lines_bounds = std::move(lines_bounds)](ui::Bounds b) { *lines_bounds = b; }));
}

}  // namespace

// Builds the header with its two buttons, then adds no body (folded), every line, or only the
// lines near the viewport. In the windowed case it also leaves measurements in the kept block,
// which the host uses to place the next frame's window.
ui::AnyElement render_code_block(const BlockView& v, const markdown::BlockKind::CodeBlock& c) {
    const ThemeRoles& r = v.roles;
    const bool zh = v.chinese;
    const bool light = v.w.appearance->light_mode;
    // A long block the host keeps builds the lines near the viewport; any
    // other builds every line.
    const CodeWindow* window = v.code_window && v.code_window->kept &&
                                       v.code_window->kept->lines.size() >= kWindowedCodeLines
                                   ? v.code_window
                                   : nullptr;
    // These are views into the block's text and are used only during this call; each row copies
    // its line into the element it builds. They stay empty for a windowed block, whose lines were
    // already split by the host.
    std::vector<std::string_view> lines;
    if (!window) lines = core::split_at_line_feeds(v.block.text);
    const size_t line_count = window ? window->kept->lines.size() : lines.size();
    // Fold buttons act on the note by index; in a slide they stay inert.
    const bool on_page = v.host == BlockHost::Page;
    // A fold state supplied by the host wins. Without one, the page asks the note's own fold state
    // by index, and any other host shows the block open.
    const bool folded =
        v.code_fold ? v.code_fold->folded : on_page && is_code_block_folded(v.w, v.index);
    const size_t index = v.index;
    // Stays empty when neither the host nor the page supplies an action, which the click handler
    // has to check.
    std::function<void(AppWindow&, Cx&)> toggle;
    if (v.code_fold) {
        toggle = v.code_fold->toggle;
    } else if (on_page) {
        toggle = [index](AppWindow& w, Cx& cx) { toggle_code_block_fold(w, index, cx); };
    }

    // The folded label carries the line count, for example "▸ Expand (12 lines)", since the lines
    // themselves are hidden. The warning colour marks the folded state.
    ui::Div fold_btn =
        card_button(fmt::format("code-fold-btn-{}", index),
                    folded ? (zh ? fmt::format("▸ 展开 ({} 行)", line_count)
                                 : fmt::format("▸ Expand ({} lines)", line_count))
                           : std::string(zh ? "▾ 折叠" : "▾ Fold"),
                    folded ? r.warning : r.text_muted, r)
            .on_mouse_down(
                ui::MouseButton::Left,
                v.cx.listener([toggle = std::move(toggle)](AppWindow& w, const ui::MouseDownEvent&,
                                                           ui::Window&, Cx& cx) {
                    // Stops the press before anything else, so even an inert fold button does not
                    // pass it on to the elements beneath.
                    cx.stop_propagation();
                    if (toggle) toggle(w, cx);
                }));
    // A windowed block's handler shares the host's copy of the text rather
    // than copying a long text every frame.
    std::shared_ptr<const KeptCodeBlock> kept_text;
    // Only one of the two sources is filled: `kept_text` for a windowed block, `text` for any
    // other. The copy handler tells them apart by whether `kept_text` is null, and it owns what it
    // holds because the click comes after this call.
    std::string text;
    if (window) {
        kept_text = window->kept;
    } else {
        text = v.block.text;
    }
    ui::Div copy_btn =
        card_button(fmt::format("code-copy-btn-{}", index), zh ? "📋 复制代码" : "📋 Copy", r.success,
                    r)
            .on_mouse_down(
                ui::MouseButton::Left,
                v.cx.listener([kept_text, text = std::move(text)](
                                  AppWindow& w, const ui::MouseDownEvent&, ui::Window&, Cx& cx) {
                    cx.stop_propagation();
                    copy_text_with_toast(w, kept_text ? kept_text->lines.text() : text,
                                         "📋 已复制代码块内容", "📋 Copied code block", cx);
                }));

    // The label is the language in capitals, so "cpp" shows as "CPP", and a fence without a
    // language shows "CODE".
    ui::Div header =
        ui::div()
            .flex_row()
            .items_center()
            .justify_between()
            .child(ui::div()
                       .text_size(ui::px(12))
                       .font_weight(700)
                       .text_color(r.accent)
                       .child(ui::text(c.language.empty() ? std::string("CODE")
                                                          : core::to_upper(c.language))))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(6))
                       .child(std::move(fold_btn))
                       .child(std::move(copy_btn)));
    // The margin separates the header from the lines, so a folded card, which has none, goes
    // without it.
    if (!folded) header.mb(ui::px(8));

    ui::Div card = ui::div()
                       .id(fmt::format("preview-code-{}", index))
                       .flex_col()
                       .rounded(ui::px(6))
                       .bg(r.panel)
                       .border_1()
                       .border_color(r.border)
                       .p(ui::px(12))
                       .child(std::move(header));
    // Returning here skips highlighting and both probes, so a folded block costs little and the
    // measurements in `kept` stay as they were last recorded.
    if (folded) return card;
    if (!window) {
        std::vector<ui::AnyElement> rows;
        rows.reserve(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // The number column is a fixed 24 px here, while the windowed path works its width out
            // from the line count. Rows may wrap, so no height is set on them.
            rows.push_back(code_line_row(i, lines[i], c.language, light, r, 24, false));
        }
        return card.child(ui::div()
                              .id(fmt::format("preview-code-body-{}", index))
                              .flex_col()
                              .gap(ui::px(2))
                              .font_family(kCodeFont)
                              .text_size(ui::px(12))
                              .line_height(ui::px(20))
                              .text_color(r.text)
                              .children(std::move(rows)));
    }
    // The block's lines and the rest of it as drawn, for the host's next
    // frame: where its lines begin and how tall the rest is.
    auto lines_bounds = std::make_shared<ui::Bounds>();
    // The lines come before the card's own probe because that probe reads `lines_bounds`, which
    // the probe inside the lines fills. Both hold the same shared bounds.
    return card
        .child(windowed_lines(*window, c.language, light, r, lines_bounds)
                   .id(fmt::format("preview-code-body-{}", index))
                   .font_family(kCodeFont)
                   .text_size(ui::px(12))
                   .line_height(ui::px(kCodeLineHeight))
                   .text_color(r.text))
        .child(bounds_probe([kept = window->kept, lines_bounds](ui::Bounds inside) {
            // The probe fills the card inside its 1 px border.
            if (lines_bounds->size.height <= 0) return;
            // Distance from the card's outer top edge to its lines. With the card's outer top at
            // 100, the probe starts at 101; lines starting at 141 give 141 - 101 + 1 = 41. Lines
            // without a height were not measured, and the return above then keeps the earlier
            // values.
            kept->lines_top = lines_bounds->top() - inside.top() + 1;
            // Everything in the card's height that is not lines: header, padding and both borders.
            // A probe height of 498 means a card of 500, and with 440 of lines that leaves 60.
            kept->chrome = inside.size.height + 2 - lines_bounds->size.height;
        }));
}

// Shows the formula's source as text; nothing is typeset. The copy button captures its own copy of
// the same text, so what lands on the clipboard is exactly what is shown, even if the block has
// been replaced by the time of the click.
ui::AnyElement render_math_block(const BlockView& v) {
    const ThemeRoles& r = v.roles;
    const bool zh = v.chinese;
    ui::Div copy_btn =
        card_button(fmt::format("math-copy-btn-{}", v.index), zh ? "📋 复制" : "📋 Copy", r.warning,
                    r)
            .on_mouse_down(
                ui::MouseButton::Left,
                v.cx.listener([text = v.block.text](AppWindow& w, const ui::MouseDownEvent&,
                                                    ui::Window&, Cx& cx) {
                    cx.stop_propagation();
                    copy_text_with_toast(w, text, "📋 已复制 LaTeX 公式", "📋 Copied LaTeX formula",
                                         cx);
                }));
    return ui::div()
        .id(fmt::format("preview-math-{}", v.index))
        .flex_col()
        .items_center()
        .rounded(ui::px(6))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border_strong)
        .p(ui::px(12))
        .child(ui::div()
                   .w_full()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .mb(ui::px(4))
                   .child(ui::div()
                              .text_size(ui::px(12))
                              .text_color(r.warning)
                              .child(ui::text(zh ? "LaTeX 公式" : "LaTeX Formula")))
                   .child(std::move(copy_btn)))
        .child(ui::div()
                   .id(fmt::format("math-source-{}", v.index))
                   .font_family(kMathFont)
                   .text_size(ui::px(16))
                   .text_color(r.warning)
                   .child(ui::text(v.block.text)));
}

}  // namespace ombrix::app
