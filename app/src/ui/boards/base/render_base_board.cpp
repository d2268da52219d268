// The base board's frame.
//
// Sections: helpers · header · table · kanban · the board.

#include "ui/boards/base/render_base_board.hpp"

#include <fmt/core.h>

#include <memory>
#include <string>
#include <vector>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/bases/base_document.hpp"
#include "ombrix/bases/base_kanban.hpp"
#include "ombrix/bases/base_row.hpp"
#include "ombrix/bases/base_status.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/base/base_board_palette.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/render_board_notice.hpp"

namespace ombrix::app {

namespace base_pal = base_board_palette;

namespace {

using bases::BaseRow;
using bases::BaseSortColumn;
using bases::BaseViewMode;
using vault::NodeType;

// ---- helpers ----

// An input handler that updates the window, built without its context
// (rows are built by their list while the frame is being laid out).
template <typename F>
auto listen(const ui::WeakEntity<AppWindow>& weak, F f) {
    // The handler holds a weak handle, so an element that stores it does not keep the window
    // entity alive. It is mutable because the callable from `on_board` is itself mutable and could
    // not be called through a const copy.
    return [weak, f = std::move(f)](const auto& event, ui::Window& window, ui::App& app) mutable {
        weak.update(app, [&](AppWindow& w, WindowCx& cx) { f(w, event, window, cx); });
    };
}

// Runs `act` on the window's base board, then carries out what it asked.
template <typename F>
auto on_board(const ui::WeakEntity<AppWindow>& weak, F act) {
    // The event type is fixed to a click, so the result suits on_click but not the mouse-down
    // handlers.
    return listen(weak, [act = std::move(act)](AppWindow& w, const ui::ClickEvent&, ui::Window&,
                                               WindowCx& cx) mutable {
        // The board is looked up at the time of the click instead of being captured while
        // rendering. If the slot then holds no base board, the click does nothing.
        if (BaseBoard* board = base_board(w)) {
            act(*board);
            // The action changes the model or queues a request there. Without this drain a changed
            // document would not be written, a requested file would not open and no redraw would
            // be asked for.
            drain_base_board(w, cx);
        }
    });
}

// Used by the small status buttons that sit inside a clickable row or card: the press ends at the
// button and does not travel on to the element around it.
void stop(const ui::MouseDownEvent&, ui::Window&, ui::App& app) {
    app.stop_propagation();
}

// Kinds without a case of their own share the paperclip, so a new node type still gets an icon.
std::string_view kind_icon(NodeType kind) {
    switch (kind) {
        case NodeType::Markdown:
            return "📄";
        case NodeType::Canvas:
            return "🧩";
        case NodeType::Drawing:
            return "🎨";
        case NodeType::Base:
            return "📊";
        default:
            return "📎";
    }
}

// The first `count` tags, each "#tag", joined by a blank.
std::string first_tags(const std::vector<std::string>& tags, size_t count) {
    // With the tags a, b, c, d and a count of 3 the result is "#a #b #c". The blank goes before
    // each tag but the first, so none trails at the end, and an empty list gives an empty string.
    std::string out;
    for (size_t i = 0; i < tags.size() && i < count; ++i) {
        if (i > 0) out += ' ';
        out += '#';
        out += tags[i];
    }
    return out;
}

// Long text is cut off instead of wrapping, which the fixed row height depends on.
ui::Div text_cell(std::string text, base_pal::Rgb colour) {
    return ui::div().text_color(base_pal::rgb(colour)).truncate().child(ui::text(std::move(text)));
}

// ---- header ----

ui::Div render_type_pill(std::string id, std::string label, std::optional<NodeType> value,
                         const BaseBoard& board, const ui::WeakEntity<AppWindow>& weak) {
    // Both sides are optionals: with no filter set, nullopt equals the nullopt of the "All" pill
    // and that one is lit. With a filter, only the pill carrying the same kind matches.
    const bool selected = board.model.type_filter() == value;
    return ui::div()
        .id(std::move(id))
        .px(ui::px(8))
        .py(ui::px(4))
        .rounded(ui::px(6))
        .text_size(ui::px(12))
        .whitespace_nowrap()
        .cursor_pointer()
        .bg(base_pal::rgb(selected ? base_pal::kTitle : base_pal::kLine))
        .text_color(base_pal::rgb(selected ? base_pal::kOnAccent : base_pal::kText))
        .font_weight(selected ? uint16_t{700} : uint16_t{400})
        .on_click(on_board(weak, [value](BaseBoard& b) { b.model.set_type_filter(value); }))
        .child(ui::text(std::move(label)));
}

// `lit` is the background while this layout is the current one, which lets the two buttons light
// up in different colours; the other button falls back to the plain line colour.
ui::Div layout_button(std::string id, std::string label, BaseViewMode mode, base_pal::Rgb lit,
                      const BaseBoard& board, const ui::WeakEntity<AppWindow>& weak) {
    const bool current = board.model.document().view_mode == mode;
    return ui::div()
        .id(std::move(id))
        .px(ui::px(8))
        .py(ui::px(4))
        .rounded(ui::px(6))
        .text_size(ui::px(12))
        .font_weight(700)
        .whitespace_nowrap()
        .cursor_pointer()
        .bg(base_pal::rgb(current ? lit : base_pal::kLine))
        .text_color(base_pal::rgb(current ? base_pal::kOnAccent : base_pal::kText))
        .on_click(on_board(weak, [mode](BaseBoard& b) { b.model.set_view_mode(mode); }))
        .child(ui::text(std::move(label)));
}

// The Chinese text on a Chinese board, else the English.
std::string in_language(bool zh, std::string_view chinese, std::string_view english) {
    // Returns an owned string, so the result can be moved into an element that outlives the call.
    return std::string(zh ? chinese : english);
}

// A row's folder as shown: the vault's root is named in the board's language.
std::string shown_folder(const BaseRow& row, bool zh) {
    // The root's stored name is found by asking for the folder of a file that has none, instead of
    // repeating the literal here. The comparison therefore keeps working if that name changes. On
    // a Chinese board the stored name is shown as it is.
    if (!zh && row->folder == bases::base_row_folder("note.md")) return "(root)";
    return row->folder;
}

// A kanban column's title as shown: the built-in columns in the board's
// language, a column of the user's own status as it is.
std::string shown_column_title(const bases::KanbanColumn& column, bool zh) {
    // The model's titles already serve the Chinese board. For English the match is made on the
    // key, not on the title, and an empty key stands for rows without a status. A key such as
    // "review" matches none of these and keeps its own title.
    if (zh) return column.title;
    if (column.key == "todo") return "📝 To Do (todo)";
    if (column.key == "doing") return "🚧 Doing (doing)";
    if (column.key == "done") return "✅ Done (done)";
    if (column.key.empty()) return "📥 No Status";
    return column.title;
}

// Builds two groups, the title with the type pills and the layout buttons with the filter input
// and export. The number in the title is the size of the shown list, so it follows the filters and
// is not the vault's total. A document whose title equals the default one is renamed on screen
// alone; the document is not changed.
ui::Div render_header(BaseBoard& board, bool zh, const ui::WeakEntity<AppWindow>& weak) {
    const auto& doc = board.model.document();
    ui::Div left =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::px(12))
            .flex_shrink_0()
            .child(
                ui::div()
                    .id("base-title")
                    .text_size(ui::px(14))
                    .font_weight(700)
                    .text_color(base_pal::rgb(base_pal::kTitle))
                    .truncate()
                    .child(ui::text(fmt::format(
                        fmt::runtime(in_language(zh, "📊 {} ({} 条记录)", "📊 {} ({} rows)")),
                        // The default document's own title, in the board's language.
                        !zh && doc.title == bases::BaseDocument{}.title ? "Vault Base" : doc.title,
                        board.model.shown().size()))))
            .child(render_type_pill("base-filter-all", in_language(zh, "全部", "All"), std::nullopt,
                                    board, weak))
            .child(render_type_pill("base-filter-md", in_language(zh, "📝 笔记", "📝 Notes"),
                                    NodeType::Markdown, board, weak))
            .child(render_type_pill("base-filter-canvas",
                                    in_language(zh, "🧩 白板", "🧩 Canvases"),
                                    NodeType::Canvas, board, weak))
            .child(render_type_pill("base-filter-draw", in_language(zh, "🎨 画板", "🎨 Drawings"),
                                    NodeType::Drawing, board, weak));
    // Like the left group this one may not shrink, so when both do not fit on one line the header
    // has to wrap. The export button merely files a request with the model; the CSV is written
    // when `on_board` drains it.
    ui::Div right =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::px(8))
            .flex_shrink_0()
            .child(layout_button("base-view-table-btn", in_language(zh, "📋 表格", "📋 Table"),
                                 BaseViewMode::Table, base_pal::kBlue, board, weak))
            .child(layout_button("base-view-kanban-btn",
                                 in_language(zh, "🗂️ 看板", "🗂️ Kanban"),
                                 BaseViewMode::Kanban, base_pal::kMauve, board, weak))
            .child(ui::div()
                       .id("base-filter-input")
                       .w(ui::px(210))
                       .h(ui::px(32))
                       .rounded(ui::px(6))
                       .border_1()
                       .border_color(base_pal::rgb(base_pal::kBorder))
                       .bg(base_pal::rgb(base_pal::kInputBackground))
                       .overflow_hidden()
                       .child(board.filter_editor.entity))
            .child(ui::div()
                       .id("base-export-csv-btn")
                       .px(ui::px(10))
                       .py(ui::px(4))
                       .rounded(ui::px(6))
                       .bg(base_pal::rgb(base_pal::kLine))
                       .hover([](ui::StyleBuilder& s) { s.bg(base_pal::rgb(base_pal::kBorder)); })
                       .text_size(ui::px(12))
                       .text_color(base_pal::rgb(base_pal::kYellow))
                       .whitespace_nowrap()
                       .cursor_pointer()
                       .on_click(on_board(weak, [](BaseBoard& b) { b.model.request_export(); }))
                       .child(ui::text(in_language(zh, "📤 导出 CSV", "📤 Export CSV"))));
    // On a narrow editor area the right group wraps below the left one
    // rather than squeezing the title away.
    return ui::div()
        .id("base-header")
        .w_full()
        .min_h(ui::px(48))
        .flex_shrink_0()
        .flex_wrap()
        .gap_y(ui::px(8))
        .py(ui::px(8))
        .px(ui::px(20))
        .border_b_1()
        .border_color(base_pal::rgb(base_pal::kLine))
        .bg(base_pal::rgb(base_pal::kBar))
        .flex_row()
        .items_center()
        .justify_between()
        .gap_x(ui::px(16))
        .child(std::move(left))
        .child(std::move(right));
}

// ---- table ----

constexpr float kStatusWidth = 108;
// The header cells and the row cells read the same width constants, so a change here moves both
// and the columns stay aligned.
constexpr float kFolderWidth = 130;
// Room for the first tags of a row; longer text is cut off by the cell.
constexpr float kTagsWidth = 160;
// Used twice, for the words and for the links.
constexpr float kNumberWidth = 76;
// Height of the row's visible box. Its list item is 4 points taller, 2 above and 2 below, so one
// item takes 40.
constexpr float kRowHeight = 36;

// A column's cell box: the name takes what is left, the others their width;
// numbers sit at the right.
ui::Div column_cell(std::optional<float> width, bool right) {
    // The fixed columns add up to 108 + 130 + 160 + 76 + 76 = 550. In a table 1000 wide, the
    // paddings of 20 and 8 on each side leave 944, so the name column gets 394.
    ui::Div cell = ui::div().flex_row().items_center().overflow_hidden();
    // A fixed cell must not shrink, or a long name could push the columns of one row out of line
    // with the header.
    if (width) {
        cell.w(ui::px(*width)).flex_shrink_0();
    } else {
        // The zero minimum lets the name cell become narrower than its text, which is then cut off
        // instead of widening the row.
        cell.flex_1().min_w(ui::px(0));
    }
    // Aligns the content to the end of the cell, so the digits of different rows end at the same
    // edge.
    if (right) cell.justify_end();
    return cell;
}

// A column cell that also sorts. The click hands the column to the model, which decides what
// becomes of the direction; the label then reads the outcome from the document in the next frame.
ui::Div sort_header(std::string id, std::string_view label, BaseSortColumn column,
                    std::optional<float> width, bool right, const BaseBoard& board,
                    const ui::WeakEntity<AppWindow>& weak) {
    const auto& doc = board.model.document();
    // The arrow appears on the sorted column alone: sorting by words in descending order gives
    // "Words ↓", while the other headers keep their bare labels.
    std::string text = doc.sort_by == column
                           ? fmt::format("{} {}", label, doc.sort_desc ? "↓" : "↑")
                           : std::string(label);
    return column_cell(width, right)
        .id(std::move(id))
        .cursor_pointer()
        .hover([](ui::StyleBuilder& s) { s.text_color(base_pal::rgb(base_pal::kRosewater)); })
        .on_click(on_board(weak, [column](BaseBoard& b) { b.model.click_sort(column); }))
        .child(ui::text(std::move(text)));
}

// The cells must come in the same order and with the same widths as those in `render_table_row`,
// since nothing else ties a header to its column. The tags cell is a plain one without an id or
// click handler, so the table cannot be sorted by tags from here.
ui::Div render_table_header(const BaseBoard& board, bool zh,
                            const ui::WeakEntity<AppWindow>& weak) {
    return ui::div()
        .id("base-table-header")
        .w_full()
        .flex_shrink_0()
        .px(ui::px(20))
        .py(ui::px(8))
        .border_b_1()
        .border_color(base_pal::rgb(base_pal::kLine))
        .bg(base_pal::rgb(base_pal::kBar))
        .flex_row()
        .items_center()
        .text_size(ui::px(12))
        .font_weight(700)
        .text_color(base_pal::rgb(base_pal::kSubtext))
        // The rows' own padding, so the header's cells line up with theirs.
        .child(ui::div()
                   .flex_1()
                   .min_w(ui::px(0))
                   .px(ui::px(8))
                   .flex_row()
                   .items_center()
                   .child(sort_header("base-sort-name", in_language(zh, "名称", "Name"),
                                      BaseSortColumn::Name, std::nullopt, false, board, weak))
                   .child(sort_header("base-sort-status", in_language(zh, "状态", "Status"),
                                      BaseSortColumn::Status, kStatusWidth, false, board, weak))
                   .child(sort_header("base-sort-folder", in_language(zh, "目录", "Folder"),
                                      BaseSortColumn::Folder, kFolderWidth, false, board, weak))
                   .child(column_cell(kTagsWidth, false)
                              .child(ui::text(in_language(zh, "标签 (Tags)", "Tags"))))
                   .child(sort_header("base-sort-words", in_language(zh, "词数", "Words"),
                                      BaseSortColumn::Words, kNumberWidth, true, board, weak))
                   .child(sort_header("base-sort-links", in_language(zh, "出链", "Links"),
                                      BaseSortColumn::Links, kNumberWidth, true, board, weak)));
}

// Shows the status as a button that moves the note to its next status. The handler captures its
// own copy of the row, so it does not depend on the list that the row came from.
ui::Div status_cell(const BaseRow& row, bool zh, const ui::WeakEntity<AppWindow>& weak) {
    ui::Div cell = column_cell(kStatusWidth, false);
    // The status is kept in a note's frontmatter, so other kinds of file get a dash and nothing to
    // click.
    if (row->kind != NodeType::Markdown) {
        return cell.child(text_cell("—", base_pal::kMuted));
    }
    // The badge for an empty status serves as the reference for "not set". Its text is compared,
    // not the row's status, so any status that is given the same badge text is translated too. The
    // colour is kept in either case.
    bases::StatusBadge badge = bases::status_badge_style(row->status);
    if (!zh && badge.text == bases::status_badge_style("").text) badge.text = "○ Not set";
    // The path in the id tells the button apart from those of other rows.
    return cell.child(
        ui::div()
            .id("base-status-" + row->path.string())
            .px(ui::px(8))
            .py(ui::px(2))
            .rounded(ui::px(4))
            .bg(base_pal::rgb(base_pal::kBar))
            .border_1()
            .border_color(base_pal::rgb(base_pal::kBorder))
            .hover([](ui::StyleBuilder& s) { s.bg(base_pal::rgb(base_pal::kBorder)); })
            .cursor_pointer()
            .text_color(base_pal::rgb(badge.color))
            .truncate()
            // The row below must not open the note.
            .on_mouse_down(ui::MouseButton::Left, &stop)
            .on_click(on_board(weak, [row](BaseBoard& b) { b.model.cycle_status(row); }))
            .child(ui::text(std::move(badge.text))));
}

// Builds one list item: an outer box of the full 40 points that carries the spacing, and inside it
// the visible row that takes hover and click. A change to the outer height has to hold for each
// row alike, because the list places its items by one common height.
ui::AnyElement render_table_row(const BaseRow& row, bool zh,
                                const ui::WeakEntity<AppWindow>& weak) {
    // At most three tags are shown, with no sign that there are more; a row without tags gets a
    // dash so that the cell is not blank.
    std::string tags = row->tags.empty() ? std::string("—") : first_tags(row->tags, 3);
    // Rows of a windowed list have one fixed height.
    return ui::div()
        .w_full()
        .h(ui::px(kRowHeight + 4))
        .px(ui::px(20))
        .py(ui::px(2))
        .child(
            ui::div()
                .id("base-row-" + row->path.string())
                .w_full()
                .h(ui::px(kRowHeight))
                .px(ui::px(8))
                .rounded(ui::px(6))
                .border_b_1()
                .border_color(base_pal::rgb(base_pal::kRowLine))
                .hover([](ui::StyleBuilder& s) { s.bg(base_pal::rgb(base_pal::kLine)); })
                .cursor_pointer()
                .flex_row()
                .items_center()
                .text_size(ui::px(12))
                .on_click(on_board(weak, [row](BaseBoard& b) { b.model.open_row(row); }))
                .child(column_cell(std::nullopt, false)
                           .font_weight(500)
                           .child(text_cell(fmt::format("{} {}", kind_icon(row->kind), row->name),
                                            base_pal::kText)))
                .child(status_cell(row, zh, weak))
                .child(column_cell(kFolderWidth, false)
                           .child(text_cell(shown_folder(row, zh), base_pal::kMuted)))
                .child(column_cell(kTagsWidth, false)
                           .child(text_cell(std::move(tags), base_pal::kBlue)))
                .child(column_cell(kNumberWidth, true)
                           .child(text_cell(std::to_string(row->words), base_pal::kGreen)))
                .child(column_cell(kNumberWidth, true)
                           .child(text_cell(std::to_string(row->links), base_pal::kMauve))));
}

// The header is a sibling of the list and not an item in it, so it stays in place while the rows
// scroll. The scroll handle belongs to the board and thus outlives the elements of a single frame.
ui::Div render_table(BaseBoard& board, bool zh, const ui::WeakEntity<AppWindow>& weak) {
    // The list builds its rows later in the frame: it keeps the lists alive.
    std::shared_ptr<const std::vector<BaseRow>> rows = board.model.shown_shared();
    // The count comes from the same list that the builder below captures, so the item numbers the
    // list asks for match the rows it reads, even if the model gets new rows in between.
    const size_t count = rows->size();
    return ui::div()
        .id("base-table")
        .w_full()
        .flex_1()
        .min_h(ui::px(0))
        .flex_col()
        .overflow_hidden()
        .child(render_table_header(board, zh, weak))
        .child(ui::div().w_full().flex_1().min_h(ui::px(0)).py(ui::px(6)).child(
            ui::uniform_list("base-table-scroll", count,
                             [rows, zh, weak](size_t first, size_t last, ui::Window&, ui::App&) {
                                 // Builds just the items asked for. The range excludes `last`:
                                 // first 10 and last 25 give the fifteen rows 10 to 24.
                                 std::vector<ui::AnyElement> out;
                                 out.reserve(last - first);
                                 // The second test keeps the index inside the list should the
                                 // range reach past its end.
                                 for (size_t i = first; i < last && i < rows->size(); ++i) {
                                     out.push_back(render_table_row((*rows)[i], zh, weak));
                                 }
                                 return out;
                             })
                .size_full()
                .track_scroll(board.table_scroll)));
}

// ---- kanban ----

constexpr float kColumnWidth = 270;
// Padding, border, the name, the info row and the tag line with their gaps.
constexpr float kCardHeight = 10 + 1 + 16 + 6 + 20 + 6 + 16 + 1 + 10;

// The parts of kCardHeight add up to 86, and the item around the card is 8 taller for the gap to
// the next one, so each card takes 94 in its lane. A change to a font size, gap or padding here
// needs the same change in that sum.
ui::AnyElement render_card(const BaseRow& row, bool zh, const ui::WeakEntity<AppWindow>& weak) {
    // The info row has a fixed height of 20, so a card without the status button is as tall as one
    // with it. Its text may shrink and be cut off, while the button keeps its size.
    ui::Div info = ui::div()
                       .h(ui::px(20))
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .gap(ui::px(6))
                       .child(ui::div()
                                  .min_w(ui::px(0))
                                  .text_size(ui::px(12))
                                  .text_color(base_pal::rgb(base_pal::kMuted))
                                  .truncate()
                                  .child(ui::text(fmt::format(
                                      fmt::runtime(in_language(zh, "{} · {}词", "{} · {} words")),
                                      shown_folder(row, zh), row->words))));
    // Files that are not Markdown get no status button, as in the table.
    if (row->kind == NodeType::Markdown) {
        // The label names the status that follows in the cycle, not the current one, which the
        // card's column already tells. The press is stopped here so that it does not also count
        // for the card, whose click opens the file.
        info.child(
            ui::div()
                .id("kanban-step-" + row->path.string())
                .flex_shrink_0()
                .px(ui::px(6))
                .py(ui::px(2))
                .rounded(ui::px(4))
                .bg(base_pal::rgb(base_pal::kLine))
                .hover([](ui::StyleBuilder& s) { s.bg(base_pal::rgb(base_pal::kBorder)); })
                .text_size(ui::px(12))
                .text_color(base_pal::rgb(base_pal::kYellow))
                .whitespace_nowrap()
                .cursor_pointer()
                .on_mouse_down(ui::MouseButton::Left, &stop)
                .on_click(on_board(weak, [row](BaseBoard& b) { b.model.cycle_status(row); }))
                .child(ui::text(fmt::format("→ {}", bases::next_status_cycle(row->status)))));
    }
    // Every card keeps its tag line, empty without tags, so the cards of a
    // lane share one height and the lane can build only those in view.
    return ui::div()
        .w_full()
        .h(ui::px(kCardHeight + 8))
        .pb(ui::px(8))
        .child(
            ui::div()
                .id("kanban-card-" + row->path.string())
                .w_full()
                .h(ui::px(kCardHeight))
                .p(ui::px(10))
                .rounded(ui::px(6))
                .bg(base_pal::rgb(base_pal::kBackground))
                .border_1()
                .border_color(base_pal::rgb(base_pal::kLine))
                .hover([](ui::StyleBuilder& s) { s.border_color(base_pal::rgb(base_pal::kBlue)); })
                .cursor_pointer()
                .flex_col()
                .gap(ui::px(6))
                .on_click(on_board(weak, [row](BaseBoard& b) { b.model.open_row(row); }))
                .child(ui::div()
                           .text_size(ui::px(12))
                           .font_weight(700)
                           .text_color(base_pal::rgb(base_pal::kText))
                           .truncate()
                           .child(ui::text(row->name)))
                .child(std::move(info))
                .child(ui::div()
                           .h(ui::px(16))
                           .text_size(ui::px(12))
                           .text_color(base_pal::rgb(base_pal::kBlue))
                           .truncate()
                           .child(ui::text(first_tags(row->tags, 2)))));
}

// Takes the whole column list and an index, not just one column, because the lane builds its cards
// after this function has returned and needs something that keeps the column alive.
ui::Div render_column(const std::shared_ptr<const std::vector<bases::KanbanColumn>>& columns,
                      size_t index, const std::shared_ptr<const std::vector<BaseRow>>& rows,
                      bool zh, const ui::WeakEntity<AppWindow>& weak) {
    // This reference serves the title and the count while the column is being put together. The
    // lane's callback must not capture it; it shares ownership of the list and looks the column up
    // again by index.
    const bases::KanbanColumn& column = (*columns)[index];
    // The key is part of the ids here and of the lane's scroll id, so keys have to differ between
    // columns for each lane to be told apart. The column without a status has an empty key and so
    // ends its ids at the dash.
    return ui::div()
        .id("kanban-column-" + column.key)
        .w(ui::px(kColumnWidth))
        .h_full()
        .flex_shrink_0()
        .rounded(ui::px(8))
        .bg(base_pal::rgb(base_pal::kBar))
        .border_1()
        .border_color(base_pal::rgb(base_pal::kLine))
        .p(ui::px(12))
        .flex_col()
        .gap(ui::px(8))
        .child(ui::div()
                   .flex_shrink_0()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .pb(ui::px(8))
                   .border_b_1()
                   .border_color(base_pal::rgb(base_pal::kLine))
                   .child(ui::div()
                              .id("kanban-title-" + column.key)
                              .text_size(ui::px(12))
                              .font_weight(700)
                              .text_color(base_pal::rgb(base_pal::kText))
                              .truncate()
                              .child(ui::text(shown_column_title(column, zh))))
                   .child(ui::div()
                              .id("kanban-count-" + column.key)
                              .px(ui::px(6))
                              .py(ui::px(2))
                              .rounded(ui::px(4))
                              .bg(base_pal::rgb(base_pal::kLine))
                              .text_size(ui::px(12))
                              .text_color(base_pal::rgb(base_pal::kBlue))
                              .child(ui::text(std::to_string(column.rows.size())))))
        .child(ui::div().w_full().flex_1().min_h(ui::px(0)).child(
            ui::uniform_list(
                "kanban-lane-scroll-" + column.key, column.rows.size(),
                [rows, columns, index, zh, weak](size_t first, size_t last, ui::Window&, ui::App&) {
                    // A column holds positions in the row list, not rows. If they are 0, 3 and 7,
                    // a request for items 0 to 2, with 2 excluded, builds the cards of rows 0 and
                    // 3.
                    const std::vector<size_t>* members = &(*columns)[index].rows;
                    std::vector<ui::AnyElement> out;
                    out.reserve(last - first);
                    // This bounds the position within the column. The row number found there is
                    // used without a test of its own, so it has to belong to the very row list
                    // captured beside it.
                    for (size_t i = first; i < last && i < members->size(); ++i) {
                        out.push_back(render_card((*rows)[(*members)[i]], zh, weak));
                    }
                    return out;
                })
                .size_full()));
}

// Rows and columns are fetched together because the columns refer to rows by position. Pairing the
// columns with a list from another moment could show the wrong cards or read past the end.
ui::Div render_kanban(BaseBoard& board, bool zh, const ui::WeakEntity<AppWindow>& weak) {
    std::shared_ptr<const std::vector<BaseRow>> rows = board.model.shown_shared();
    auto columns = board.model.kanban_shared();
    // The strip scrolls sideways across the columns, while each column's lane scrolls its own
    // cards. Its position is held in the board's handle, apart from the table's, so switching the
    // layout does not mix the two.
    ui::Div strip = ui::div()
                        .id("base-kanban-scroll")
                        .w_full()
                        .flex_1()
                        .min_h(ui::px(0))
                        .overflow_x_scroll()
                        .track_scroll(board.kanban_scroll)
                        .flex_row()
                        .p(ui::px(20))
                        .gap(ui::px(16));
    // The columns appear from left to right in the order the model gives them, and one without
    // rows is still drawn, with a count of 0.
    for (size_t i = 0; i < columns->size(); ++i) {
        strip.child(render_column(columns, i, rows, zh, weak));
    }
    return strip;
}

}  // namespace

// ---- the board ----

ui::Div render_base_board(AppWindow& w, BaseBoard& board, WindowCx& cx) {
    // The click handlers get this weak handle instead of a reference to the window, since they run
    // after this call has returned.
    auto weak = cx.weak_entity();
    // Decided once per frame and passed down, so the header, the rows and the cards agree on the
    // language. Code that runs later, such as the list builders, captures the value by copy.
    const bool zh = prefers_chinese(w.appearance->locale);
    // Stacks the header, an optional notice and the current layout from top to bottom. The header
    // keeps its height, and the table or kanban takes what is left and scrolls inside it.
    ui::Div root = ui::div()
                       .id("base-board")
                       .size_full()
                       .flex_col()
                       .overflow_hidden()
                       .bg(base_pal::rgb(base_pal::kBackground))
                       .track_focus(w.boards->base_board.focus)
                       .child(render_header(board, zh, weak));
    // The notice is added before the layout, so it stands between the header and the rows. When
    // there is none, no empty box is left in its place.
    if (auto notice = render_board_notice(w, board, ViewKind::Base, "base-read-only-notice"))
        root.child(std::move(*notice));
    // The layout is read from the document, which the layout buttons change through the model, so
    // a click there shows here in the next frame.
    if (board.model.document().view_mode == BaseViewMode::Kanban) {
        root.child(render_kanban(board, zh, weak));
    } else {
        // Any mode other than kanban is drawn as a table.
        root.child(render_table(board, zh, weak));
    }
    return root;
}

}  // namespace ombrix::app
