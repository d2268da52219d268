/*
 * Builds the scrolling preview page: header, block wrappers and footer, with spacers in place of
 * blocks far from the viewport on a long page. Each build first brings the layout up to date, then
 * follows a pending jump, and only then reads the scroll offset to choose which blocks to build.
 * While drawing, probes write the real heights into shared storage, from which later builds place
 * blocks and size spacers. During a jump, a changed height also asks for another frame, so the
 * position settles over a few frames. Long code blocks get a window of their own, measured from
 * the block's top.
 */
#include "ui/preview/render_preview.hpp"

#include <fmt/core.h>

#include <cmath>

#include "commands/chord_table.hpp"
#include "i18n/locale.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/operations.hpp"
#include "ui/preview/code_block_lines.hpp"
#include "ui/preview/page_geometry.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/preview/render_preview_block.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Shared by the header and the block wrappers so that their edges line up; the footer keeps the
// full width of the page.
constexpr float kReadableWidth = 760;
// Blocks built beyond each edge of the viewport on a long page.
constexpr float kOverscan = 600;
// Lines of a long code block built beyond each edge of the viewport.
constexpr float kCodeOverscan = 200;

// A box over its parent that records the parent's drawn height.
// Records the block's drawn height. While a jump's block is anchored
// (`settling`), a height that changed asks for another frame, in which the
// anchor is placed by the new height.
ui::AnyElement height_probe(std::shared_ptr<std::vector<float>> heights, size_t index,
                            bool settling) {
    // Absolute with zero insets, the canvas takes the size of its parent and adds nothing to the
    // layout, so measuring does not alter what is measured.
    return ui::canvas(
               [heights = std::move(heights), index, settling](ui::Bounds b, ui::Window& window) {
                   // This runs at draw time, after the page was built, so the index is checked
                   // against the vector as it is then.
                   if (!heights || index >= heights->size()) return;
                   float& known = (*heights)[index];
                   // Compared before the old value is overwritten. Going from 120 to 120.3 asks
                   // for nothing, while 120 to 148 asks for a frame; the half-pixel tolerance
                   // keeps rounding from requesting frames without end.
                   if (settling && std::abs(known - b.size.height) > 0.5f) window.refresh();
                   // Stored even when no frame is requested, so the next build works with the
                   // latest height.
                   known = b.size.height;
               },
               [](ui::Bounds, ui::Window&) {})
        .absolute()
        .inset_0();
}

// Same scheme as the block probe, for the single height of the header. Blocks start below the
// header, so a change in it shifts them all.
ui::AnyElement header_probe(std::shared_ptr<float> height, bool settling) {
    return ui::canvas(
               [height = std::move(height), settling](ui::Bounds b, ui::Window& window) {
                   if (!height) return;
                   if (settling && std::abs(*height - b.size.height) > 0.5f) window.refresh();
                   *height = b.size.height;
               },
               [](ui::Bounds, ui::Window&) {})
        .absolute()
        .inset_0();
}

// Block `index` when it is a long code block: what the page keeps of it,
// its lines brought up to its text. None for any other block.
std::shared_ptr<KeptCodeBlock> long_code_block(AppWindow& w, size_t index,
                                               const markdown::Block& block) {
    // n lines take at least n - 1 line feeds.
    if (!block.kind.is<markdown::BlockKind::CodeBlock>() ||
        block.text.size() + 1 < kWindowedCodeLines) {
        // Too few bytes to hold that many lines, so the block is turned away without splitting its
        // text. If the threshold were 400, a text of 398 bytes would stop here, since 398 + 1 is
        // below 400.
        return nullptr;
    }
    // A reference into the cache, so an object created on the next line is stored there and found
    // again by later builds.
    std::shared_ptr<KeptCodeBlock>& kept = w.preview->layout_cache.code_blocks[index];
    if (!kept) kept = std::make_shared<KeptCodeBlock>();
    kept->lines.update(block.text);
    // The byte test lets through a text with few but long lines; the real line count decides here.
    // Such a block keeps its cached lines but is drawn in full, because the caller gets null.
    return kept->lines.size() >= kWindowedCodeLines ? kept : nullptr;
}

// Must not shrink: in a flex column a spacer taller than the view would otherwise be squeezed, and
// the scroll range would shrink with it.
ui::Div spacer(std::string id, float height) {
    return ui::div().id(std::move(id)).w_full().h(ui::px(height)).flex_shrink_0();
}

// Full width up to the limit, then centred: in 1000 px of room the box takes 760 and leaves 120 on
// each side. When off, the box comes back unchanged.
ui::Div readable(ui::Div d, bool on) {
    if (!on) return d;
    return std::move(d).w_full().max_w(ui::px(kReadableWidth)).mx_auto();
}

// Padding and the click handler are left to the caller. The hover colour is copied into its
// callback, so the roles need not outlive the build.
ui::Div small_button(std::string id, std::string label, const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .rounded(ui::px(4))
        .bg(r.border)
        .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
        .cursor_pointer()
        .text_size(ui::px(12))
        .text_color(r.accent)
        .child(ui::text(std::move(label)));
}

ui::Div header_column(AppWindow& w, const ThemeRoles& r, bool zh, Cx& cx) {
    ui::Div copy_btn =
        small_button("preview-copy-all-btn", zh ? "📋 复制全文" : "📋 Copy Note", r)
            .py(ui::px(2))
            .px(ui::px(8))
            .whitespace_nowrap()
            .flex_shrink_0()
            .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window&, Cx& c) {
                // The raw text is preferred because it is copied as it stands; only when it is
                // empty is the note written out again from its parsed blocks.
                std::string text =
                    win.doc->raw_text.empty() ? win.doc->document.to_markdown() : win.doc->raw_text;
                copy_text_with_toast(win, std::move(text), "📋 已复制当前笔记全文",
                                     "📋 Copied entire note content", c);
            }));
    // When the title and the hint do not fit side by side, the hint and
    // the button go to a line of their own, at the right.
    ui::Div title_row =
        ui::div()
            .flex_row()
            .flex_wrap()
            .items_baseline()
            .justify_between()
            .gap_x(ui::px(16))
            .gap_y(ui::px(6))
            .border_b_1()
            .border_color(r.border)
            .pb(ui::px(16))
            .child(ui::div()
                       .id("preview-title")
                       .max_w(ui::relative(1))
                       .text_size(ui::px(24))
                       .font_weight(700)
                       .text_color(r.accent_alt)
                       .child(ui::text(w.doc->title)))
            .child(ui::div()
                       .id("preview-header-tools")
                       .flex_row()
                       .items_center()
                       .gap(ui::px(8))
                       .ml_auto()
                       .max_w(ui::relative(1))
                       .child(ui::div()
                                  .id("preview-header-hint")
                                  .flex_shrink()
                                  .min_w(ui::px(0))
                                  .text_size(ui::px(12))
                                  .text_color(r.text_faint)
                                  .child(ui::text(fmt::format(
                                      fmt::runtime(
                                          zh ? "单击/拖拽选段按 {} 复制 · 右键菜单 · 双击段落编辑"
                                             : "Click/drag blocks + {} to copy · Right-click menu "
                                               "· Double-click to edit"),
                                      chord_display_text(ChordCommand::CopyPreview)))))
                       .child(std::move(copy_btn)));
    // The probe is the first child but takes no place in the flow, so the column's gap applies
    // only between the title row and the properties. It counts as settling while a scroll anchor
    // is set, which the page has already updated by the time the header is built.
    ui::Div column = ui::div()
                         .id("preview-header")
                         .flex_col()
                         .gap(ui::px(12))
                         .child(header_probe(w.preview->layout_cache.header_height,
                                             w.preview->scroll_anchor.has_value()))
                         .child(std::move(title_row));
    column.child(render_properties_panel(w, r, zh, cx));
    return readable(std::move(column), w.appearance->readable_line_width);
}

// Placed after the last block or trailing spacer, so on a long page it stays at the true end of
// the scroll range. Its button switches to the editor through the same toggle the tip describes.
ui::Div footer(const ThemeRoles& r, bool zh, Cx& cx) {
    return ui::div()
        .id("preview-footer")
        .mt(ui::px(32))
        .pt(ui::px(16))
        .border_t_1()
        .border_color(r.border)
        .flex_row()
        .items_center()
        .justify_between()
        .child(ui::div()
                   .text_size(ui::px(12))
                   .text_color(r.text_faint)
                   .child(ui::text(fmt::format(
                       fmt::runtime(
                           zh ? "💡 提示：点击右上角「✏️ 源码编辑」或按 {} "
                                "可切换到代码/文本编辑模式修改内容"
                              : "💡 Tip: Click '✏️ Edit' top right or press {} to "
                                "switch to markdown source editor"),
                       chord_display_text(ChordCommand::ToggleEdit)))))
        .child(
            small_button("quick-enter-edit-btn",
                         zh ? "✏️ 进入编辑模式" : "✏️ Enter Edit Mode", r)
                .py(ui::px(4))
                .px(ui::px(12))
                .rounded(ui::px(6))
                .on_click(cx.listener([](AppWindow& win, const ui::ClickEvent&, ui::Window& window,
                                         Cx& c) { toggle_edit_mode(win, &window, c); })));
}

// Wraps one block with its height probe and its mouse handlers. `index` is the block's place in
// the document, not among the visible blocks; the probe writes to that slot of `heights` and the
// handlers pass on the same number.
ui::Div block_wrapper(size_t index, bool selected, bool readable_width, const ThemeRoles& r,
                      const std::shared_ptr<std::vector<float>>& heights, bool settling, Cx& cx) {
    ui::Div wrap = ui::div()
                       .id(fmt::format("preview-block-wrap-{}", index))
                       .flex_col()
                       .w_full()
                       .rounded(ui::px(6));
    if (readable_width) wrap.max_w(ui::px(kReadableWidth)).mx_auto();
    // The vertical padding makes a selected block 8 px taller, and the side padding can wrap its
    // text anew, so selecting changes the height that the probe records.
    if (selected) {
        wrap.py(ui::px(4))
            .px(ui::px(8))
            .bg(r.selection_tint)
            .border_l(ui::px(2))
            .border_color(r.accent);
    }
    return std::move(wrap)
        .flex_shrink_0()
        .child(height_probe(heights, index, settling))
        .on_mouse_down(
            ui::MouseButton::Left,
            cx.listener([index](AppWindow& w, const ui::MouseDownEvent& e, ui::Window& window,
                                Cx& c) { preview_block_mouse_down(w, index, e, window, c); }))
        .on_mouse_move(cx.listener([index](AppWindow& w, const ui::MouseMoveEvent&, ui::Window&,
                                           Cx& c) { preview_block_mouse_move(w, index, c); }))
        .on_mouse_down(
            ui::MouseButton::Right,
            cx.listener([index](AppWindow& w, const ui::MouseDownEvent& e, ui::Window&, Cx& c) {
                // Keeps the press from also reaching handlers of the elements around this block.
                c.stop_propagation();
                preview_block_right_down(w, index, e, c);
            }));
}

}  // namespace

// The order of the first steps matters: the layout must be current before the anchor is followed,
// and the anchor must be followed before the scroll offset is read, or the blocks would be chosen
// for the old position.
ui::Div render_preview_mode_view(AppWindow& w, Cx& cx) {
    const ThemeRoles r = w.roles();
    const bool zh = prefers_chinese(w.appearance->locale);
    const bool readable_width = w.appearance->readable_line_width;
    const PreviewLayoutCache& layout = preview_layout(w);
    // A jump's block stays at the top of the view by the heights known now;
    // the probes ask for another frame while those heights still change.
    const bool settling = follow_preview_scroll_anchor(w, page_geometry(layout));
    ui::Div page = ui::div()
                       .id("editor-preview-scroll")
                       .size_full()
                       .overflow_y_scroll()
                       .track_scroll(w.preview->preview_scroll)
                       .flex_col()
                       .pt(ui::px(32))
                       .px(ui::px(48))
                       .pb(ui::px(32))
                       .gap(ui::px(16))
                       .child(header_column(w, r, zh, cx));

    const auto& blocks = w.doc->document.blocks;
    const std::vector<VisibleBlock>& visible = layout.visible;
    auto selection = preview_selected_blocks(w);
    // A long page builds the blocks near the viewport; spacers of the
    // others' last drawn (or estimated) heights keep the scroll range.
    // Long code blocks build their lines near the viewport likewise.
    const ui::ScrollHandle& scroll = w.preview->preview_scroll;
    // Until the scroll box has been laid out its bounds have no height; 1200 then stands in, so
    // that the first build still covers a screenful.
    const float viewport = scroll.bounds().size.height > 0 ? scroll.bounds().size.height : 1200;
    const PageGeometry geometry = page_geometry(layout);
    // Default for a short page: every visible block and no spacers. Only a virtual page narrows
    // it.
    PageWindow range{0, visible.size(), 0, 0};
    if (is_virtual_page(layout)) range = geometry.window(scroll.offset().y, viewport, kOverscan);
    if (range.first > 0) page.child(spacer("preview-space-before", range.space_before));
    // Top of the block about to be built, in the same coordinates as the scroll offset; the loop
    // carries it forward.
    float block_top = geometry.block_top(range.first);
    // `p` counts visible blocks and `vb.index` is the place in the document. `visible` and
    // `geometry.heights` go by `p`, while blocks, selection, cached code and recorded heights go
    // by `vb.index`; they differ as soon as a block is hidden.
    for (size_t p = range.first; p < range.last; ++p) {
        const VisibleBlock& vb = visible[p];
        std::optional<CodeWindow> code_window;
        // The window is relative to the block's own top. With offset 5000, viewport 800 and the
        // block at 4600, it runs from 5000 - 200 - 4600 = 200 to 5000 + 800 + 200 - 4600 = 1400.
        // For a block that starts below the offset the top can be negative.
        if (auto kept = long_code_block(w, vb.index, blocks[vb.index])) {
            code_window =
                CodeWindow{.kept = std::move(kept),
                           .top = scroll.offset().y - kCodeOverscan - block_top,
                           .bottom = scroll.offset().y + viewport + kCodeOverscan - block_top};
        }
        // Moves on to the next block, so it has to come after the code window was computed from
        // this block's top. A block at 4600 with height 300 puts the next one at 4900 plus the
        // gap.
        block_top += geometry.heights[p] + kPageGap;
        // Holds references and a pointer to `code_window`, a local of this iteration, so the view
        // must be rendered before the iteration ends, as happens just below.
        const BlockView view{
            .w = w,
            .cx = cx,
            .roles = r,
            .index = vb.index,
            .block = blocks[vb.index],
            .section_len = vb.section_len,
            .host = BlockHost::Page,
            .body_size = w.appearance->preview_font_size,
            .chinese = zh,
            .code_window = code_window ? &*code_window : nullptr,
        };
        // No selection at all counts as not selected.
        bool selected = selection && selection->contains(vb.index);
        page.child(
            block_wrapper(vb.index, selected, readable_width, r, layout.block_heights, settling, cx)
                .child(render_block_view(view)));
    }
    // Stands for the blocks after the window, so the footer and the scroll bar stay where the
    // whole page would put them.
    if (range.last < visible.size()) page.child(spacer("preview-space-after", range.space_after));
    return std::move(page).child(footer(r, zh, cx));
}

}  // namespace ombrix::app
