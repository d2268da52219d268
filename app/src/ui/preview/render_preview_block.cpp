// The block dispatch: one renderer per block kind.

#include "ui/preview/render_preview_block.hpp"

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"

namespace ombrix::app {

namespace {

// One overload per block kind and no catch-all, so a new kind without a matching overload fails to
// compile instead of drawing nothing. Kinds with data of their own hand it to the renderer; the
// others need only the view.
struct Dispatch {
    const BlockView& v;
    using K = markdown::BlockKind;
    ui::AnyElement operator()(const K::Heading& h) const { return render_heading_block(v, h); }
    ui::AnyElement operator()(const K::Paragraph&) const { return render_paragraph_block(v); }
    ui::AnyElement operator()(const K::CodeBlock& c) const { return render_code_block(v, c); }
    ui::AnyElement operator()(const K::MathBlock&) const { return render_math_block(v); }
    ui::AnyElement operator()(const K::Mermaid&) const { return render_mermaid_block(v); }
    ui::AnyElement operator()(const K::Todo& t) const { return render_todo_block(v, t); }
    ui::AnyElement operator()(const K::BulletItem&) const { return render_bullet_block(v); }
    ui::AnyElement operator()(const K::NumberedItem& n) const {
        return render_numbered_block(v, n);
    }
    ui::AnyElement operator()(const K::Blockquote&) const { return render_quote_block(v); }
    ui::AnyElement operator()(const K::Callout& c) const { return render_callout_block(v, c); }
    ui::AnyElement operator()(const K::Table& t) const { return render_table_block(v, t); }
    ui::AnyElement operator()(const K::Image& i) const { return render_image_block(v, i); }
    ui::AnyElement operator()(const K::Toc&) const { return render_toc_block(v); }
    ui::AnyElement operator()(const K::FootnoteDef& f) const { return render_footnote_block(v, f); }
    ui::AnyElement operator()(const K::HorizontalRule&) const { return render_rule_block(v); }
};

}  // namespace

// Both ways in end here: the page calls it with a view it filled itself, code window included, and
// `render_preview_block` with one made for a single block.
ui::AnyElement render_block_view(const BlockView& v) {
    return std::visit(Dispatch{v}, v.block.kind.value);
}

ui::AnyElement render_preview_block(AppWindow& w, size_t index, const markdown::Block& block,
                                    size_t section_len, BlockHost host,
                                    ui::Context<AppWindow>& cx) {
    // Kept in a local because the view refers to it; it has to live until the block is rendered.
    const ThemeRoles roles = w.roles();
    // No code window is given. The section length counts only on the page: 5 stays 5 for
    // `BlockHost::Page` and becomes 0 for any other host.
    const BlockView v{
        .w = w,
        .cx = cx,
        .roles = roles,
        .index = index,
        .block = block,
        .section_len = host == BlockHost::Page ? section_len : 0,
        .host = host,
        .body_size = w.appearance->preview_font_size,
        .chinese = prefers_chinese(w.appearance->locale),
    };
    return render_block_view(v);
}

}  // namespace ombrix::app
