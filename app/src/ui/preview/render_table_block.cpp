// Tables: a card with a copy-as-TSV button, a header row and striped body
// rows of equal-width cells; pressing a cell copies it and makes it the
// preview's text selection.

#include <fmt/core.h>

#include "ombrix/markdown/table_cells.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/preview/render_preview_block.hpp"
#include "ui/preview/rich_blocks_model.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Pressing a cell: the snippet becomes the cell text (also an empty one),
// then the text is copied (nothing for an empty text).
ui::Div copy_cell(ui::Div cell, std::string text, const char* zh, const char* en, Cx& cx) {
    // The handler owns its text, but `zh` and `en` are kept as bare pointers, so callers must pass
    // strings that outlive the element, as the literals below do. Both languages are handed on,
    // leaving the choice to copy_text_with_toast.
    return std::move(cell).on_mouse_down(
        ui::MouseButton::Left,
        cx.listener([text = std::move(text), zh, en](AppWindow& w, const ui::MouseDownEvent&,
                                                     ui::Window&, Cx& c) {
            // Keeps the press from also reaching handlers of the elements around the cell.
            c.stop_propagation();
            w.preview->preview_selected_text = text;
            copy_text_with_toast(w, text, zh, en, c);
            c.notify();
        }));
}

// `text` is the text as shown, and the same string is copied on a press, so what the reader sees
// is what they get.
ui::AnyElement header_cell(const std::string& text, const ThemeRoles& r, Cx& cx) {
    ui::Div cell = ui::div()
                       .flex_1()
                       .py(ui::px(8))
                       .px(ui::px(12))
                       .font_weight(700)
                       .text_size(ui::px(12))
                       .text_color(r.accent)
                       .hover([c = r.table_cell_hover](ui::StyleBuilder& s) { s.bg(c); })
                       .cursor_pointer()
                       .child(ui::text(text));
    return copy_cell(std::move(cell), text, "📋 已复制表头单元格", "📋 Copied table header cell", cx);
}

// Makes two strings of its own from the view, one for the element and one for the handler, so the
// view need only last for this call.
ui::AnyElement body_cell(std::string_view text, const ThemeRoles& r, Cx& cx) {
    ui::Div cell = ui::div()
                       .flex_1()
                       .py(ui::px(6))
                       .px(ui::px(12))
                       .text_size(ui::px(12))
                       .text_color(r.text)
                       .hover([c = r.table_cell_hover](ui::StyleBuilder& s) { s.bg(c); })
                       .cursor_pointer()
                       .child(ui::text(std::string(text)));
    return copy_cell(std::move(cell), std::string(text), "📋 已复制单元格内容",
                     "📋 Copied table cell", cx);
}

// One body row. The id joins the block's index and the row's, since either alone would repeat: row
// 0 of block 3 is "table-row-3-0". Even rows take the surface colour and odd ones the chrome
// colour of the header, so the first body row stands out from the header above it.
ui::AnyElement body_row(size_t block_index, size_t i, const std::vector<std::string>& cells,
                        size_t header_count, const ThemeRoles& r, Cx& cx) {
    ui::Div row = ui::div()
                      .id(fmt::format("table-row-{}-{}", block_index, i))
                      .flex_row()
                      .bg(i % 2 == 0 ? r.surface : r.chrome)
                      .border_b_1()
                      .border_color(r.surface_raised);
    // A short row is filled up to the header's width and a long one keeps its surplus cells: with
    // 3 header cells, a row of 2 draws 3 cells and a row of 4 draws 4. So `j` can run past the end
    // of `cells`, and table_cell has to accept that; indexing `cells` directly would read out of
    // bounds.
    const size_t n = std::max(header_count, cells.size());
    for (size_t j = 0; j < n; ++j) {
        row.child(body_cell(markdown::shown_table_cell(table_cell(cells, j)), r, cx));
    }
    return row;
}

}  // namespace

// Builds the title bar with its copy button, then the header row, then one striped row for each
// body row. The cells pass through shown_table_cell before they are drawn or copied one by one,
// while the whole-table copy is made from the parsed table itself.
ui::AnyElement render_table_block(const BlockView& v, const markdown::BlockKind::Table& t) {
    const ThemeRoles& r = v.roles;
    const bool zh = v.chinese;
    // The TSV text is made now and kept in the handler, so a press copies the table as it was
    // drawn, even if the note has changed since. Unlike a cell press, this does not touch the
    // preview's selected text.
    ui::Div copy_btn =
        ui::div()
            .id(fmt::format("table-copy-btn-{}", v.index))
            .py(ui::px(2))
            .px(ui::px(8))
            .rounded(ui::px(4))
            .bg(r.border)
            .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
            .cursor_pointer()
            .text_size(ui::px(12))
            .text_color(r.accent)
            .child(ui::text(zh ? "📋 复制表格" : "📋 Copy Table"))
            .on_mouse_down(
                ui::MouseButton::Left,
                v.cx.listener([tsv = table_as_tsv(t)](AppWindow& w, const ui::MouseDownEvent&,
                                                      ui::Window&, Cx& c) {
                    c.stop_propagation();
                    copy_text_with_toast(w, tsv, "📋 已复制整张表格内容", "📋 Copied table content",
                                         c);
                }));
    // overflow_hidden clips the square backgrounds of the bar and rows to the card's rounded
    // corners.
    ui::Div card =
        ui::div()
            .id(fmt::format("preview-table-{}", v.index))
            .flex_col()
            .rounded(ui::px(6))
            .border_1()
            .border_color(r.border)
            .overflow_hidden()
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .bg(r.panel)
                       .border_b_1()
                       .border_color(r.border)
                       .py(ui::px(4))
                       .px(ui::px(12))
                       .child(ui::div()
                                  .text_size(ui::px(12))
                                  .text_color(r.text_faint)
                                  .child(ui::text(zh ? "表格（点击单元格或右侧按钮即可复制）"
                                                     : "Table (Click any cell or button to copy)")))
                       .child(std::move(copy_btn)));
    ui::Div header_row = ui::div()
                             .id(fmt::format("table-header-{}", v.index))
                             .flex_row()
                             .bg(r.chrome)
                             .border_b_1()
                             .border_color(r.border_strong);
    for (const std::string& h : t.header) {
        header_row.child(header_cell(markdown::shown_table_cell(h), r, v.cx));
    }
    card.child(std::move(header_row));
    // The header's cell count goes to each row, so that short rows can be filled up to it. A table
    // without body rows shows just the bar and the header.
    for (size_t i = 0; i < t.rows.size(); ++i) {
        card.child(body_row(v.index, i, t.rows[i], t.header.size(), r, v.cx));
    }
    return card;
}

}  // namespace ombrix::app
