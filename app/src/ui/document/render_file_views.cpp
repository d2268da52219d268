// The viewers of images, PDFs and other files in the editor area.

#include <fmt/core.h>

#include "editor_tools/file_facts.hpp"
#include "editor_tools/view_geometry.hpp"
#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/image.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/other_file.hpp"
#include "ui/document/pdf_annotation.hpp"
#include "ui/document/render_document_view.hpp"
#include "ui/file_tree/file_tree_ops.hpp"
#include "ui/preview/decoded_pictures.hpp"

namespace ombrix::app {

namespace {

namespace fs = std::filesystem;
using Cx = ui::Context<AppWindow>;

// Both limits are in pixels, so unlike the rem paddings around the picture they stay the same when
// the rem size changes. With the aspect kept, a 1760 × 1160 picture is halved to 880 × 580, while
// a 1160 × 1160 one is held by the height and comes out at 580 × 580.
inline constexpr float kImageMaxWidth = 880;
inline constexpr float kImageMaxHeight = 580;

// Both results are string literals, which is what lets this return a view; a label put together at
// run time would need an owning string instead.
std::string_view reveal_label(const AppWindow& w) {
    return prefers_chinese(w.appearance->locale) ? "在文件管理器中显示" : "Show in File Manager";
}

// The small buttons of the image and other-file views.
ui::Div file_button(std::string id, std::string_view label, ui::Rgba text, const ThemeRoles& r) {
    // The hover closure holds its own copy of the colour and the label is copied into a string,
    // because both are used after this function has returned. No click handler is attached here:
    // callers chain on_click to the returned element.
    return ui::div()
        .id(std::move(id))
        .py(ui::rems(0.25f))
        .px(ui::rems(0.625f))
        .rounded(ui::rems(0.375f))
        .bg(r.border)
        .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
        .cursor_pointer()
        .text_size(ui::rems(0.75f))
        .text_color(text)
        .child(ui::text(std::string(label)));
}

// The image view and the other-file view both use this button, so each passes its own id, while
// the label follows the locale through reveal_label.
ui::Div reveal_button(std::string id, const AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // The path is copied into the handler when the button is built. A click therefore reveals the
    // file that was on show at that moment and does not read w.doc again, which may hold another
    // path by then.
    return file_button(std::move(id), reveal_label(w), r.accent, r)
        .on_click(cx.listener([path = w.doc->path](AppWindow&, const ui::ClickEvent&, ui::Window&,
                                                   Cx&) { reveal_in_finder(path); }));
}

// The picture at most at its natural size and within 880 × 580, shrunk
// further with its aspect kept when the area left above the info bar is
// smaller.
ui::AnyElement image_element(AppWindow& w, Cx& cx) {
    // The picture is looked up each time the element is built, so the check below sees the state
    // of this render, and an image that has become ready shows at the next one.
    const PreviewImage& picture = decoded_picture(w, w.doc->path, cx);
    // Both conditions are needed: a picture marked Ready but holding no image also takes the empty
    // branch, so ui::img is not handed an empty image.
    if (picture.state != ImageLoad::Ready || !picture.image) {
        // Still decoding, or it did not decode: the frame stays empty.
        return ui::div().id("image-view-empty");
    }
    // Only upper limits are set, no width or height, so nothing here asks for a picture to be
    // enlarged; a 32 × 32 icon is touched by neither limit.
    return ui::div()
        .id("image-view-picture")
        .child(ui::img(picture.image)
                   .max_w(ui::px(kImageMaxWidth))
                   .max_h(ui::px(kImageMaxHeight))
                   .rounded(ui::rems(0.375f)));
}

}  // namespace

// Stacks the framed picture and the info bar in one centred column. If a rem is 16 px, a viewer
// 400 px high loses 48 px to its padding and 16 px to the gap, which leaves 336 px for the frame's
// area and the bar together. The document must be set, since w.doc is dereferenced at once.
ui::Div render_image_viewer(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const DocumentState& d = *w.doc;
    // The size in the bar is asked from the disk at each render, not taken from the document state
    // as render_other_file_viewer does, so a file that has changed shows its new size the next
    // time this is drawn.
    return ui::div()
        .id("image-viewer")
        .size_full()
        .flex_col()
        .items_center()
        .justify_center()
        .gap(ui::rems(1))
        .p(ui::rems(1.5f))
        .bg(r.chrome)
        // The frame's area gives way (down to nothing) before the info
        // bar does, so a large picture shrinks and the bar stays in view.
        .child(ui::div()
                   .id("image-view-area")
                   .flex_shrink()
                   .min_h(ui::px(0))
                   .max_w(ui::relative(1))
                   .flex_col()
                   .items_center()
                   .justify_center()
                   .child(ui::div()
                              .id("image-view-frame")
                              .p(ui::rems(1))
                              .rounded(ui::rems(0.75f))
                              .bg(r.panel)
                              .border_1()
                              .border_color(r.border)
                              .shadow_lg()
                              .child(image_element(w, cx))))
        .child(ui::div()
                   .id("image-info-bar")
                   .flex_shrink_0()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.75f))
                   .py(ui::rems(0.5f))
                   .px(ui::rems(1))
                   .rounded(ui::rems(0.5f))
                   .bg(r.surface)
                   .border_1()
                   .border_color(r.border)
                   .child(ui::div()
                              .id("image-path")
                              .text_size(ui::rems(0.75f))
                              .font_weight(700)
                              .text_color(r.text)
                              .child(ui::text(relative_path_text(d.path, w.vault.root()))))
                   .child(ui::div()
                              .id("image-size")
                              .text_size(ui::rems(0.75f))
                              .text_color(r.success)
                              .child(ui::text(kilobyte_text(file_size_or_zero(d.path)))))
                   .child(reveal_button("image-reveal-finder-btn", w, r, cx)));
}

// Draws a card about the PDF, not its pages: title, relative path and size, a hint, and two
// buttons. Reading happens in the system's default program, and notes on the PDF go through
// open_or_create_pdf_annotation.
ui::Div render_pdf_viewer(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const DocumentState& d = *w.doc;
    // Used twice: in the subtitle and, by copy, in the note button's handler.
    std::string rel = relative_path_text(d.path, w.vault.root());
    // The same stem serves the existence check and the click handler, so the button's label and
    // its action speak of the same note.
    std::string stem = pdf_stem_text(d.path);
    // With an error code the check does not throw on a filesystem error; it returns false, and the
    // button then offers to create the note. The code itself is not looked at.
    std::error_code ec;
    // Checked at each render, so the label follows a note that was created or deleted in the
    // meantime. The result picks only the button's label and colour; the handler is not given it,
    // and a stale answer cannot steer the click.
    bool note_exists = fs::exists(pdf_reading_note_path(w.vault.root(), stem), ec);
    // Shared shape of the card's two buttons. Both start from a zero basis and grow at the same
    // rate, so they split the row evenly instead of by the length of their labels. The lambda
    // captures by reference because it is used only within this call, but the hover closure
    // outlives it and copies its colour.
    auto pdf_button = [&](std::string id, ui::Rgba bg, ui::Rgba hover, std::string label) {
        return ui::div()
            .id(std::move(id))
            .flex_grow()
            .flex_basis(ui::px(0))
            .h(ui::px(36))
            .rounded(ui::rems(0.5f))
            .bg(bg)
            .hover([hover](ui::StyleBuilder& s) { s.bg(hover); })
            .cursor_pointer()
            .flex()
            .items_center()
            .justify_center()
            .text_size(ui::rems(0.75f))
            .font_weight(700)
            .text_color(r.panel)
            .child(ui::text(std::move(label)));
    };
    // The card is 580 px wide whatever the window's size. The zero minimum width on the title's
    // column lets it become narrower than its text, so a long title or path does not have to push
    // the card's content wider.
    return ui::div()
        .id("pdf-viewer")
        .size_full()
        .flex_col()
        .items_center()
        .justify_center()
        .gap(ui::rems(1))
        .p(ui::rems(2))
        .bg(r.chrome)
        .child(
            ui::div()
                .id("pdf-card")
                .w(ui::px(580))
                .p(ui::rems(1.5f))
                .rounded(ui::rems(1))
                .bg(r.surface)
                .border_1()
                .border_color(r.border)
                .shadow_xl()
                .flex_col()
                .gap(ui::rems(1))
                .child(ui::div()
                           .flex_row()
                           .items_center()
                           .gap(ui::rems(0.75f))
                           .child(ui::div().text_size(ui::rems(1.875f)).child(ui::text("📑")))
                           .child(ui::div()
                                      .flex_col()
                                      .min_w(ui::px(0))
                                      .child(ui::div()
                                                 .id("pdf-title")
                                                 .text_size(ui::rems(1))
                                                 .font_weight(700)
                                                 .text_color(r.text)
                                                 .child(ui::text(d.title)))
                                      .child(ui::div()
                                                 .id("pdf-subtitle")
                                                 .text_size(ui::rems(0.75f))
                                                 .text_color(r.text_faint)
                                                 .child(ui::text(fmt::format(
                                                     "{} | {}", rel,
                                                     kilobyte_text(file_size_or_zero(d.path))))))))
                .child(ui::div()
                           .id("pdf-note-box")
                           .p(ui::rems(0.75f))
                           .rounded(ui::rems(0.5f))
                           .bg(r.panel)
                           .border_1()
                           .border_color(r.border)
                           .flex_col()
                           .gap(ui::rems(0.375f))
                           .child(ui::div()
                                      .text_size(ui::rems(0.75f))
                                      .font_weight(700)
                                      .text_color(r.accent)
                                      .child(ui::text("💡 PDF 双链笔记联动说明")))
                           .child(ui::div()
                                      .text_size(ui::rems(0.75f))
                                      .text_color(r.text_muted)
                                      .child(ui::text(
                                          "可在 Vault 中直接将批注和摘录沉淀为双链笔记，反向链接本 "
                                          "PDF，与你的 Canvas 和知识图谱无缝打通。"))))
                .child(ui::div()
                           .flex_row()
                           .items_center()
                           .gap(ui::rems(0.75f))
                           .child(pdf_button("pdf-open-system-btn", r.accent, r.lavender,
                                             "🚀 在系统阅读器中打开 (Preview)")
                                      .on_click(cx.listener(
                                          [path = d.path](AppWindow&, const ui::ClickEvent&,
                                                          ui::Window&,
                                                          Cx&) { open_system_default(path); })))
                           .child(pdf_button("pdf-create-annotation-btn",
                                             note_exists ? r.success : r.accent_alt, r.pink,
                                             note_exists ? "📖 打开双链批注笔记"
                                                         : "✍️ 生成双链批注笔记")
                                      .on_click(cx.listener([stem, rel](AppWindow& win,
                                                                        const ui::ClickEvent&,
                                                                        ui::Window&, Cx& c) {
                                          // The stem and the relative path are captured by copy,
                                          // because these locals are gone by the time of a click.
                                          // The handler also works on the window it is passed, not
                                          // on a captured w.
                                          open_or_create_pdf_annotation(win, stem, rel, c);
                                      })))));
}

// Draws a header and below it one of two bodies: a notice for binary files or a scrolling text
// preview. Size, truncation, binary flag and text all come from the document state, so this
// function reads nothing from the file itself and shows what the state held when it was drawn.
ui::Div render_other_file_viewer(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    const DocumentState& d = *w.doc;
    // The same test as in reveal_label, so the two header buttons agree on their language.
    bool zh = prefers_chinese(w.appearance->locale);
    // Kept in a variable because the truncation badge may still be added to it. Its zero minimum
    // width lets this group give way when the path is long, leaving room for the buttons on the
    // right.
    ui::Div left = ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::rems(0.75f))
                       .min_w(ui::px(0))
                       .child(ui::div()
                                  .id("other-file-path")
                                  .text_size(ui::rems(0.75f))
                                  .font_weight(700)
                                  .text_color(r.text)
                                  .child(ui::text(fmt::format(
                                      "📎 {}", relative_path_text(d.path, w.vault.root())))))
                       .child(ui::div()
                                  .id("other-file-size")
                                  .py(ui::rems(0.125f))
                                  .px(ui::rems(0.5f))
                                  .rounded(ui::rems(0.25f))
                                  .bg(r.border)
                                  .text_size(ui::rems(0.75f))
                                  .text_color(r.success)
                                  .child(ui::text(other_file_size_text(d.other_size))));
    // This has to come before the header is built, since the header takes the group over by move.
    if (d.other_truncated) {
        // The 64 KB is fixed text, so it must be kept in step with the limit applied where
        // other_truncated is set.
        left.child(ui::div()
                       .id("other-file-truncated")
                       .text_size(ui::rems(0.75f))
                       .text_color(r.warning)
                       .child(ui::text("已截取前 64 KB 预览")));
    }
    // The header does not shrink, so a long preview below cannot squeeze it. Spare width goes
    // between its two children, which puts the path group at the left edge and the buttons at the
    // right.
    ui::Div header =
        ui::div()
            .id("other-file-header")
            .w_full()
            .flex_shrink_0()
            .py(ui::rems(0.75f))
            .px(ui::rems(1.5f))
            .bg(r.chrome)
            .border_b_1()
            .border_color(r.border)
            .flex_row()
            .items_center()
            .justify_between()
            .child(std::move(left))
            .child(
                ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .child(file_button("other-open-system-btn",
                                       zh ? "外部程序打开" : "Open Externally", r.success, r)
                               .on_click(cx.listener(
                                   [path = d.path](AppWindow&, const ui::ClickEvent&, ui::Window&,
                                                   Cx&) { open_system_default(path); })))
                    .child(reveal_button("other-reveal-finder-btn", w, r, cx)));
    // The page so far holds only the header; exactly one of the two returns below adds the body
    // and gives the page away, so it must not be used after either.
    ui::Div page = ui::div()
                       .id("other-file-viewer")
                       .size_full()
                       .flex_col()
                       .bg(r.surface)
                       .child(std::move(header));
    // Decided before the text is touched: for a binary file other_text is never read here.
    if (d.other_is_binary) {
        return std::move(page).child(
            ui::div()
                .id("other-file-binary")
                .flex_1()
                .flex_col()
                .items_center()
                .justify_center()
                .gap(ui::rems(0.5f))
                .child(ui::div()
                           .text_size(ui::rems(0.875f))
                           .font_weight(700)
                           .text_color(r.accent_alt)
                           .child(ui::text("📎 二进制或暂不支持内置渲染的附件")))
                .child(ui::div()
                           .text_size(ui::rems(0.75f))
                           .text_color(r.text_faint)
                           .child(ui::text(
                               "可使用上方“外部程序打开”或“在文件管理器中显示”继续处理。"))));
    }
    // Growing into the free height with a zero minimum lets this area be shorter than its text,
    // which is what gives it something to scroll; otherwise the text's full height could stretch
    // it past the page.
    return std::move(page).child(ui::div()
                                     .id("other-text-preview-scroll")
                                     .flex_1()
                                     .min_h(ui::px(0))
                                     .overflow_y_scroll()
                                     .p(ui::rems(1.5f))
                                     .font_family("DejaVu Sans Mono")
                                     .text_size(ui::rems(0.75f))
                                     .text_color(r.text)
                                     // Long lines wrap at the page's width, even without blanks.
                                     .flex_col()
                                     .child(ui::div().w_full().min_w(ui::px(0)).child(
                                         ui::text(with_break_opportunities(d.other_text)))));
}

}  // namespace ombrix::app
