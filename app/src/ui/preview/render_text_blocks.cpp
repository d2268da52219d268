// Headings, paragraphs, tasks, list items, quotes, callouts, footnote
// definitions and rules.

#include <fmt/core.h>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_model.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/preview/render_inlines.hpp"
#include "ui/preview/render_preview_block.hpp"
#include "callouts/callout_style.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Draws the block's parsed spans, not its plain text, and passes on the host's link opener. It
// returns a Div rather than a finished element, so callers can still set size, colour and flex on
// it.
ui::Div inlines(const BlockView& v) {
    return render_inlines(v.w, v.block.spans, v.roles, v.cx, v.open_link);
}

// Double press: into the source editor at this block. The page reads the
// block's text when the press comes; a slide's blocks are not the note's,
// so a slide keeps its own copy. An answer's blocks have no place in the
// note: no gesture.
ui::Div with_edit_gesture(ui::Div d, const BlockView& v) {
    if (v.host == BlockHost::Answer) return d;
    if (v.host == BlockHost::Page) {
        return std::move(d).on_mouse_down(
            ui::MouseButton::Left,
            v.cx.listener([index = v.index](AppWindow& w, const ui::MouseDownEvent& e,
                                            ui::Window& window, Cx& c) {
                // The note can have changed between drawing and pressing, so the captured index is
                // checked again: with 3 blocks left, an index of 3 or more does nothing. A count
                // above 2 passes as well, so a triple press still edits.
                if (e.click_count < 2 || index >= w.doc->document.blocks.size()) return;
                // A copy, not a reference: the call below gets the whole window, and a reference
                // into the blocks would dangle if the document were replaced during it.
                std::string text = w.doc->document.blocks[index].text;
                edit_at_block_text(w, text, &window, c);
            }));
    }
    return std::move(d).on_mouse_down(
        ui::MouseButton::Left,
        v.cx.listener([text = v.block.text](AppWindow& w, const ui::MouseDownEvent& e,
                                            ui::Window& window, Cx& c) {
            if (e.click_count >= 2) edit_at_block_text(w, text, &window, c);
        }));
}

// Folds are kept per note path, as a set of heading indexes. The lookup uses find because
// operator[] would add an entry for each note merely drawn. The early return spares the path
// lookup for every heading while nothing is folded.
bool heading_folded(const BlockView& v) {
    const auto& folds = v.w.preview->folded_headings;
    if (folds.empty()) return false;
    auto it = folds.find(v.w.doc->path);
    return it != folds.end() && it->second.contains(v.index);
}

// Left column of a list row: the marker, then the item's runs.
ui::AnyElement list_row(const BlockView& v, std::string marker) {
    // The text column takes the width left by the marker. Its min_w of 0 lets it become narrower
    // than its content; without that, a flex item keeps its content's minimum width and long text
    // could push out of the row.
    return ui::div()
        .flex_row()
        .items_start()
        .gap(ui::rems(0.5))
        .child(ui::div()
                   .text_size(ui::rems(0.875))
                   .text_color(v.roles.accent)
                   .child(ui::text(std::move(marker))))
        .child(inlines(v).text_size(ui::rems(0.875)).flex_1().min_w(ui::px(0)));
}

}  // namespace

// A heading row is built from left to right: fold button, text, then the badge with the number of
// hidden blocks. The button and badge appear only on the page and only for a heading with a
// section; the highlight and the edit gesture do not depend on that.
ui::AnyElement render_heading_block(const BlockView& v, const markdown::BlockKind::Heading& h) {
    const ThemeRoles& r = v.roles;
    // A heading without a section counts as unfolded even if its index is in the fold set. This
    // also covers slides, whose section length is 0 and whose indexes must not be looked up in the
    // note's folds.
    bool folded = v.section_len > 0 && heading_folded(v);
    ui::Div row = ui::div()
                      .id(fmt::format("preview-heading-{}", v.index))
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.5))
                      .pt(ui::rems(0.75))
                      .pb(ui::rems(0.25))
                      .font_weight(700)
                      .text_size(ui::px(heading_text_size(v.body_size, h.level)))
                      .text_color(r.heading);
    const auto& active = v.w.doc->jump_heading;
    // Marks the heading last jumped to. The comparison is by text, not by index, so each heading
    // whose text matches is highlighted.
    if (active && heading_matches_active(v.block.text, *active)) {
        row.px(ui::rems(0.5))
            .rounded(ui::rems(0.375))
            .bg(r.surface_hover)
            .border_l(ui::px(2))
            .border_color(r.warning);
    }
    // The fold handlers act on the note by index, which is meaningful only on the page. An empty
    // section has nothing to fold, so it gets no button either.
    bool controls = v.section_len > 0 && v.host == BlockHost::Page;
    if (controls) {
        row.child(ui::div()
                      .id(fmt::format("heading-fold-btn-{}", v.index))
                      .px(ui::rems(0.25))
                      .rounded(ui::rems(0.25))
                      .hover([c = r.border](ui::StyleBuilder& s) { s.bg(c); })
                      .cursor_pointer()
                      .text_size(ui::rems(0.75))
                      .text_color(folded ? r.warning : r.text_faint)
                      .on_mouse_down(
                          ui::MouseButton::Left,
                          v.cx.listener([index = v.index](AppWindow& w, const ui::MouseDownEvent&,
                                                          ui::Window&, Cx& c) {
                              // The row itself listens for a double press that opens the editor.
                              // Without this stop, two quick presses on the button would reach
                              // that handler too and leave the preview instead of folding and
                              // unfolding.
                              c.stop_propagation();
                              toggle_heading_fold(w, index, c);
                          }))
                      .child(ui::text(folded ? "▸" : "▾")));
    }
    row.child(inlines(v));
    if (controls && folded) {
        // The number is the count of blocks in the section, without the heading: a section length
        // of 5 reads "··· 5 folded".
        std::string badge = v.chinese ? fmt::format("··· 已折叠 {} 段", v.section_len)
                                      : fmt::format("··· {} folded", v.section_len);
        row.child(ui::div()
                      .id(fmt::format("heading-fold-badge-{}", v.index))
                      .py(ui::rems(0.125))
                      .px(ui::rems(0.5))
                      .rounded(ui::rems(0.25))
                      .bg(r.border)
                      .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
                      .cursor_pointer()
                      .text_size(ui::rems(0.75))
                      .font_weight(400)
                      .text_color(r.warning)
                      .on_mouse_down(
                          ui::MouseButton::Left,
                          v.cx.listener([index = v.index](AppWindow& w, const ui::MouseDownEvent&,
                                                          ui::Window&, Cx& c) {
                              c.stop_propagation();
                              // Unfolds rather than toggles: the badge exists only while folded,
                              // so a press that comes late cannot fold the section again.
                              unfold_heading(w, index, c);
                          }))
                      .child(ui::text(std::move(badge))));
    }
    // Added last, around the finished row, so a double press on the heading's text or on free
    // space in the row opens the editor, while the button and badge stop their own presses.
    return with_edit_gesture(std::move(row), v);
}

ui::AnyElement render_paragraph_block(const BlockView& v) {
    ui::Div para = ui::div()
                       .id(fmt::format("preview-para-{}", v.index))
                       .text_size(ui::px(v.body_size))
                       .line_height(ui::px(1.6f * v.body_size))
                       .text_color(v.roles.text)
                       .child(inlines(v));
    return with_edit_gesture(std::move(para), v);
}

// Draws the box and text of one task from `t.checked` and changes nothing itself. Only the page
// attaches a click, and the row does not use with_edit_gesture, so in slides and answers it has no
// handler of its own.
ui::AnyElement render_todo_block(const BlockView& v, const markdown::BlockKind::Todo& t) {
    const ThemeRoles& r = v.roles;
    ui::Div text = inlines(v).text_size(ui::rems(0.875)).flex_1().min_w(ui::px(0));
    if (t.checked) text.text_color(r.text_faint);
    ui::Div row = ui::div()
                      .id(fmt::format("checklist-item-{}", v.index))
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.5))
                      .py(ui::rems(0.125))
                      .cursor_pointer()
                      .child(ui::div()
                                 .text_size(ui::rems(1))
                                 .font_weight(700)
                                 .text_color(t.checked ? r.success : r.accent)
                                 .child(ui::text(t.checked ? "☑" : "☐")))
                      .child(std::move(text));
    // A slide's index is not the note's: its boxes do not tick anything. A
    // click ticks once it is clear no second press follows: a double click
    // edits the task's line instead.
    if (v.host == BlockHost::Page) {
        row.on_click(v.cx.listener(
            [index = v.index](AppWindow& w, const ui::ClickEvent& e, ui::Window&, Cx& c) {
                // Only a count of exactly 1 is passed on. The second click of a double press
                // arrives with count 2 and is dropped here, so it cannot tick the box a second
                // time. The index is captured rather than the block, which may be gone when the
                // click comes.
                if (e.click_count() == 1) click_checklist_item(w, index, c);
            }));
    }
    return row;
}

ui::AnyElement render_bullet_block(const BlockView& v) {
    return list_row(v, "•");
}

// The number comes from the block itself and nothing is counted here, so a list drawn one block at
// a time keeps its numbers: a `start` of 3 gives "3.".
ui::AnyElement render_numbered_block(const BlockView& v,
                                     const markdown::BlockKind::NumberedItem& n) {
    return list_row(v, fmt::format("{}.", n.start));
}

// The bar is the left border, so only the right corners are rounded and the bar keeps its straight
// edge.
ui::AnyElement render_quote_block(const BlockView& v) {
    return ui::div()
        .py(ui::rems(0.625))
        .px(ui::rems(1))
        .bg(v.roles.chrome)
        .border_l(ui::px(4))
        .border_color(v.roles.accent_alt)
        .rounded_tr(ui::rems(0.375))
        .rounded_br(ui::rems(0.375))
        .text_size(ui::rems(0.875))
        .text_color(v.roles.text_soft)
        .child(inlines(v));
}

// The kind selects the icon and colour. The style's colour passes through the window's palette
// before use, so it follows the theme, and it serves both the bar and the title. The body is the
// block's plain text, not its spans.
ui::AnyElement render_callout_block(const BlockView& v, const markdown::BlockKind::Callout& c) {
    CalloutStyle style = callout_visual_style(c.kind);
    ui::Rgba accent = ui::rgb(v.w.palette().map_hex(style.color));
    // Falls back to the kind when no title is given, so a callout of kind "note" is headed by its
    // icon and "note". Both choices are members of `c`, so the reference stays valid for the whole
    // build.
    const std::string& title = c.title ? *c.title : c.kind;
    return ui::div()
        .flex_col()
        .p(ui::rems(0.75))
        .gap(ui::rems(0.25))
        .bg(v.roles.chrome)
        .rounded(ui::rems(0.375))
        .border_l(ui::px(4))
        .border_color(accent)
        .child(ui::div()
                   .text_size(ui::rems(0.75))
                   .font_weight(700)
                   .text_color(accent)
                   .child(ui::text(fmt::format("{} {}", style.icon, title))))
        .child(ui::div()
                   .text_size(ui::rems(0.875))
                   .text_color(v.roles.text)
                   .child(ui::text(v.block.text)));
}

// Shows the id in its source form, so id "1" gives "[^1]", followed by the definition's runs.
// Aligning on the baseline keeps the padded label level with the first line of the text.
ui::AnyElement render_footnote_block(const BlockView& v,
                                     const markdown::BlockKind::FootnoteDef& f) {
    const ThemeRoles& r = v.roles;
    return ui::div()
        .flex_row()
        .items_baseline()
        .py(ui::rems(0.375))
        .px(ui::rems(0.75))
        .gap(ui::rems(0.5))
        .bg(r.chrome)
        .rounded(ui::rems(0.375))
        .border_l(ui::px(2))
        .border_color(r.accent_alt)
        .child(ui::div()
                   .py(ui::rems(0.125))
                   .px(ui::rems(0.375))
                   .rounded(ui::rems(0.25))
                   .bg(r.border)
                   .text_size(ui::rems(0.75))
                   .font_weight(700)
                   .text_color(r.accent_alt)
                   .child(ui::text(fmt::format("[^{}]", f.id))))
        .child(inlines(v)
                   .flex_grow()
                   .flex_shrink()
                   .flex_basis(ui::px(0))
                   .text_size(ui::rems(0.75))
                   .text_color(r.text_muted));
}

// A rule has no border or text: it is a filled box of 1 px height, so it needs the explicit full
// width and height to be visible at all.
ui::AnyElement render_rule_block(const BlockView& v) {
    return ui::div().w_full().h(ui::px(1)).bg(v.roles.border).my(ui::rems(0.5));
}

}  // namespace ombrix::app
