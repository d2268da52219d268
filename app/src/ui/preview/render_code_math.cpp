// Code blocks (language label, fold and copy buttons, numbered lines
// coloured by the editor's highlighter) and display formulas (their TeX
// source in a serif font).

#include <fmt/format.h>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/highlight.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "theme/token_colors.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/preview/render_preview_block.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

constexpr const char* kCodeFont = "DejaVu Sans Mono";
constexpr const char* kMathFont = "DejaVu Serif";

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

ui::AnyElement code_line_row(size_t i, std::string_view line, std::string_view language, bool light,
                             const ThemeRoles& r) {
    ui::Div text_box = ui::div().flex_1();
    if (line.empty()) {
        text_box.child(ui::text(" "));
    } else {
        const std::vector<markdown::HighlightSpan> spans =
            markdown::highlight_code_line(line, language);
        std::vector<ui::StyledRange> ranges;
        ranges.reserve(spans.size());
        for (const markdown::HighlightSpan& span : spans) {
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
                   .w(ui::px(24))
                   .flex_shrink_0()
                   .flex_row()
                   .justify_end()
                   .text_color(r.border_strong)
                   .child(ui::text(std::to_string(i + 1))))
        .child(std::move(text_box));
}

}  // namespace

ui::AnyElement render_code_block(const BlockView& v, const markdown::BlockKind::CodeBlock& c) {
    const ThemeRoles& r = v.roles;
    const bool zh = v.chinese;
    const bool light = v.w.appearance.light_mode;
    std::vector<std::string_view> lines = core::split_at_line_feeds(v.block.text);
    std::vector<ui::AnyElement> rows;
    rows.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        rows.push_back(code_line_row(i, lines[i], c.language, light, r));
    }
    // Fold buttons act on the note by index; in a slide they stay inert.
    const bool on_page = v.host == BlockHost::Page;
    const bool folded = on_page && is_code_block_folded(v.w, v.index);
    const size_t index = v.index;

    ui::Div fold_btn =
        card_button(fmt::format("code-fold-btn-{}", index),
                    folded ? (zh ? fmt::format("▸ 展开 ({} 行)", lines.size())
                                 : fmt::format("▸ Expand ({} lines)", lines.size()))
                           : std::string(zh ? "▾ 折叠" : "▾ Fold"),
                    folded ? r.warning : r.text_muted, r)
            .on_mouse_down(ui::MouseButton::Left,
                           v.cx.listener([index, on_page](AppWindow& w, const ui::MouseDownEvent&,
                                                          ui::Window&, Cx& cx) {
                               cx.stop_propagation();
                               if (on_page) toggle_code_block_fold(w, index, cx);
                           }));
    ui::Div copy_btn =
        card_button(fmt::format("code-copy-btn-{}", index), zh ? "📋 复制代码" : "📋 Copy", r.success,
                    r)
            .on_mouse_down(
                ui::MouseButton::Left,
                v.cx.listener([text = v.block.text](AppWindow& w, const ui::MouseDownEvent&,
                                                    ui::Window&, Cx& cx) {
                    cx.stop_propagation();
                    copy_text_with_toast(w, text, "📋 已复制代码块内容", "📋 Copied code block", cx);
                }));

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
    if (!folded) {
        card.child(ui::div()
                       .id(fmt::format("preview-code-body-{}", index))
                       .flex_col()
                       .gap(ui::px(2))
                       .font_family(kCodeFont)
                       .text_size(ui::px(12))
                       .line_height(ui::px(20))
                       .text_color(r.text)
                       .children(std::move(rows)));
    }
    return card;
}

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
