// Code, math, tables, images, embeds and Mermaid charts, shown for now as
// cards of their source text under a small label of their kind.

#include <fmt/format.h>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/preview/preview_model.hpp"
#include "ui/preview/render_preview_block.hpp"

namespace ombrix::app {

namespace {

// Common look of the cards in this file: a small bold label above the text in a monospaced font.
// `kind` only goes into the element id, with the block's index to tell cards of one kind apart:
// kind "math" at index 4 gives "preview-math-4". The label and body are taken by value and moved
// into the element.
ui::AnyElement source_card(const BlockView& v, std::string_view kind, std::string label,
                           std::string body) {
    const ThemeRoles& r = v.roles;
    ui::Div card = ui::div()
                       .id(fmt::format("preview-{}-{}", kind, v.index))
                       .flex_col()
                       .gap(ui::px(6))
                       .p(ui::px(12))
                       .rounded(ui::px(8))
                       .bg(r.chrome)
                       .border_1()
                       .border_color(r.border)
                       .child(ui::div()
                                  .text_size(ui::px(11))
                                  .font_weight(700)
                                  .text_color(r.text_faint)
                                  .child(ui::text(std::move(label))));
    // An empty body leaves just the label, so the card does not end in a blank line and an extra
    // gap.
    if (!body.empty()) {
        card.child(ui::div()
                       .font_family("DejaVu Sans Mono")
                       .text_size(ui::px(12))
                       .text_color(r.text)
                       .child(ui::text(std::move(body))));
    }
    return card;
}

}  // namespace

// The label is the language given with the block, or "code" when there is none. The text is shown
// as it stands, without highlighting.
ui::AnyElement render_code_block(const BlockView& v, const markdown::BlockKind::CodeBlock& c) {
    std::string label = c.language.empty() ? std::string("code") : c.language;
    return source_card(v, "code", std::move(label), v.block.text);
}

ui::AnyElement render_math_block(const BlockView& v) {
    return source_card(v, "math", v.chinese ? "公式" : "Formula", v.block.text);
}

ui::AnyElement render_table_block(const BlockView& v, const markdown::BlockKind::Table&) {
    return source_card(v, "table", v.chinese ? "表格" : "Table",
                       format_preview_block_plain(v.block));
}

// No picture is loaded: the body is the source string. An alt text that is absent or empty falls
// back to the localized word, so the label is not blank. With alt "Map" and source "map.png" the
// card reads "Map" above "map.png".
ui::AnyElement render_image_block(const BlockView& v, const markdown::BlockKind::Image& i) {
    std::string label = i.alt && !i.alt->empty() ? *i.alt : (v.chinese ? "图片" : "Image");
    return source_card(v, "image", std::move(label), i.src);
}

ui::AnyElement render_mermaid_block(const BlockView& v) {
    return source_card(v, "mermaid", "mermaid", v.block.text);
}

}  // namespace ombrix::app
