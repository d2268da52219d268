// The table-of-contents card: every heading of the open note, jumping to it.

#include <fmt/core.h>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_model.hpp"
#include "ui/preview/render_preview_block.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

constexpr float kTocIndentPerLevel = 14;

// The row's id joins the block's index with the entry's position, so two headings with the same
// text still get different ids. The click handler owns a copy of the heading text, because the
// entry belongs to a local vector of render_toc_block that is gone when a click arrives.
ui::AnyElement toc_entry(const BlockView& v, size_t j, const TocEntry& e) {
    // Level 1 sits flush left and level 3 gets (3 - 1) * 14 = 28 px. The test keeps level 0 at no
    // indent instead of a negative one.
    float indent = e.level > 0 ? static_cast<float>(e.level - 1) * kTocIndentPerLevel : 0;
    return ui::div()
        .id(fmt::format("toc-jump-{}-{}", v.index, j))
        .py(ui::px(2))
        .pl(ui::px(indent))
        .text_size(ui::px(12))
        .text_color(v.roles.text)
        .hover([c = v.roles.accent_alt](ui::StyleBuilder& s) { s.text_color(c); })
        .cursor_pointer()
        .on_click(v.cx.listener([text = e.text](AppWindow& w, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { jump_to_heading(w, text, c); }))
        .child(ui::text(fmt::format("• {}", e.text)));
}

}  // namespace

ui::AnyElement render_toc_block(const BlockView& v) {
    const ThemeRoles& r = v.roles;
    // Collected again from the document's blocks at every call, so the rows and the count in the
    // title come from the same list.
    std::vector<TocEntry> entries = toc_entries(v.w.doc->document.blocks);
    ui::Div card = ui::div()
                       .id(fmt::format("preview-toc-{}", v.index))
                       .flex_col()
                       .gap(ui::px(4))
                       .rounded(ui::px(8))
                       .bg(r.chrome)
                       .border_1()
                       .border_color(r.border)
                       .p(ui::px(12));
    // child() changes the card in place, so its result can be dropped here and below.
    card.child(
        ui::div()
            .text_size(ui::px(12))
            .font_weight(700)
            .text_color(r.accent)
            .mb(ui::px(4))
            .child(ui::text(fmt::format(
                "📑 {} ({} · {} {})", v.chinese ? "目录" : "Table of Contents",
                v.chinese ? "大纲" : "Outline", entries.size(), v.chinese ? "节" : "sections"))));
    // A note without headings still gets its card: the title shows a count of 0, this line
    // follows, and the loop below adds nothing.
    if (entries.empty()) {
        card.child(ui::div()
                       .text_size(ui::px(12))
                       .text_color(r.text_faint)
                       .child(ui::text(v.chinese ? "暂无标题" : "No headings in note")));
    }
    for (size_t j = 0; j < entries.size(); ++j) card.child(toc_entry(v, j, entries[j]));
    return card;
}

}  // namespace ombrix::app
