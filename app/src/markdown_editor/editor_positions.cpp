// Screen positions and byte offsets: hit testing, vertical movement, caret
// rows and input-method rectangles over the line layout.
#include <algorithm>
#include <cmath>

#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// The row of a line that holds line-local column `column`: the first row
// whose end lies beyond it, else the last.
size_t row_for_column(const LineLayoutInfo& info, size_t column) {
    // The row end is exclusive, so a column on a wrap belongs to the row after it: with rows 0-10
    // and 10-14, column 10 gives row 1, and column 14, which no end lies beyond, falls through to
    // the last row.
    for (size_t k = 0; k < info.rows.size(); ++k) {
        if (info.rows[k].end > column) return k;
    }
    // The layout must hold at least one row, since 0 - 1 would wrap round to a huge index.
    return info.rows.size() - 1;
}

float x_in_row(const VisualLineInfo& row, size_t column_in_row) {
    if (!row.shaped) return 0;
    return row.shaped->x_for_index(std::min(column_in_row, row.end - row.start));
}

// The offset for character index `index` of row `k`: a point right of a
// wrapped row that is not the line's last keeps the cursor on that row.
size_t place_in_row(std::string_view text, const LineLayoutInfo& info, size_t k, size_t index) {
    const VisualLineInfo& row = info.rows[k];
    const size_t row_len = row.end - row.start;
    // The end of a wrapped row is also the start of the next one, and row_for_column would put it
    // there. Stepping back one boundary keeps the cursor on the clicked row: for a row of plain
    // ASCII spanning 100-110, index 10 gives 109. The max stops that step from leaving the row at
    // its front.
    if (k + 1 < info.rows.size() && index >= row_len) {
        return std::max(info.start + row.start, previous_boundary(text, info.start + row.end));
    }
    return snap_offset(text,
                       std::min(text.size(), info.start + row.start + std::min(index, row_len)));
}

bool is_word_char(char32_t c) {
    return c == '_' || core::is_alphanumeric(c);
}

}  // namespace

size_t MarkdownEditor::index_for_mouse_position(float x, float y) {
    if (content_.empty()) return 0;
    EditorLayout& lay = layout();
    // Without bounds or a shaper no point can be matched to a character, so the end of the text
    // stands in.
    if (!last_bounds || !lay.has_shaper()) return content_.size();
    const float top = last_bounds->y + padding_y;
    if (y < top) return 0;
    // The floor of 1 keeps a zero line height from dividing by zero.
    const float rel = (y - top) / std::max(line_height, 1.0f);
    const auto row = static_cast<size_t>(std::max(0.0f, std::floor(rel)));
    auto line = lay.line_at_row(row);
    if (!line) return content_.size();
    LineLayoutInfo info = lay.line_layout(content_, *line);
    // Subtracting the smaller of the two values gives 0 where a plain unsigned subtraction would
    // wrap, and the outer min stays within the line's rows.
    const size_t k = std::min(row - std::min(row, info.first_row), info.rows.size() - 1);
    float dx = x - (last_bounds->x + gutter_width + padding_x);
    if (!(dx >= 0)) dx = 0;  // negative or not a number
    const VisualLineInfo& r = info.rows[k];
    const size_t index = r.shaped ? r.shaped->index_for_x(dx) : 0;
    return place_in_row(content_, info, k, index);
}

// The result is measured from the row's left edge, without gutter or padding, which is the same
// scale vertical_target_offset uses for goal_x.
std::optional<float> MarkdownEditor::row_x_for_offset(size_t offset) {
    EditorLayout& lay = layout();
    if (!lay.has_shaper()) return std::nullopt;
    offset = snap_offset(content_, offset);
    LineLayoutInfo info = lay.line_layout(content_, lay.line_at_offset(offset));
    const size_t column = std::min(offset - info.start, info.end - info.start);
    const size_t k = row_for_column(info, column);
    return x_in_row(info.rows[k], column - std::min(column, info.rows[k].start));
}

size_t MarkdownEditor::vertical_target_offset(size_t offset, int delta,
                                              std::optional<float> goal_x) {
    EditorLayout& lay = layout();
    offset = snap_offset(content_, offset);
    if (!lay.has_shaper()) return offset;
    LineLayoutInfo info = lay.line_layout(content_, lay.line_at_offset(offset));
    const size_t column = std::min(offset - info.start, info.end - info.start);
    const size_t k = row_for_column(info, column);
    // A goal from the caller wins over the offset's own x, so a move through a short row need not
    // lose the column it started from.
    const float x =
        goal_x ? *goal_x : x_in_row(info.rows[k], column - std::min(column, info.rows[k].start));
    const size_t global = info.first_row + k;
    const size_t total = lay.total_rows();
    size_t target = 0;
    // Rows are counted over the whole text, wrapped ones included. Moving up from the first row
    // lands on offset 0 and moving down from the last row on the end of the text.
    if (delta < 0) {
        if (global == 0) return 0;
        target = global - 1;
    } else {
        if (global + 1 >= total) return content_.size();
        // A long jump stops at the last row: from row 3 of 10 with a delta of 20 the target is row
        // 9.
        target = std::min(global + static_cast<size_t>(delta), total - 1);
    }
    auto line = lay.line_at_row(target);
    if (!line) return delta < 0 ? 0 : content_.size();
    LineLayoutInfo to = lay.line_layout(content_, *line);
    const size_t k2 = std::min(target - std::min(target, to.first_row), to.rows.size() - 1);
    const VisualLineInfo& r = to.rows[k2];
    const size_t index = r.shaped ? r.shaped->index_for_x(x) : 0;
    return place_in_row(content_, to, k2, index);
}

// The result includes the top padding but not the element's own position, which
// bounds_for_byte_range adds itself.
float MarkdownEditor::y_offset_for_byte_offset(size_t offset) {
    EditorLayout& lay = layout();
    offset = snap_offset(content_, offset);
    const size_t line = lay.line_at_offset(offset);
    size_t row = lay.first_row(line);
    if (lay.has_shaper()) {
        LineLayoutInfo info = lay.line_layout(content_, line);
        row = info.first_row + row_for_column(info, offset - info.start);
    } else if (!single_line) {
        const size_t start = lay.line_start(line);
        std::string_view before(content_.data() + start, offset - start);
        const float wrap = lay.metrics().wrap_width;
        // The estimate counts the rows taken by the text before the offset, including the line's
        // first row, which `row` already stands for. Hence the - 1: an estimate of 3 adds 2 rows,
        // and no wrapping adds none.
        row += (wrap > 0 ? estimate_line_visual_rows(before, wrap, font_size) : 1) - 1;
    }
    return padding_y + line_height * static_cast<float>(row);
}

// Covers only the row that holds `start`; a range running on into later rows is cut at that row's
// end. A reversed range becomes an empty one at `start`.
std::optional<EditorBounds> MarkdownEditor::bounds_for_byte_range(size_t start, size_t end,
                                                                  const EditorBounds& element) {
    EditorLayout& lay = layout();
    if (!lay.has_shaper()) return std::nullopt;
    start = snap_offset(content_, start);
    end = std::max(start, snap_offset(content_, end));
    LineLayoutInfo info = lay.line_layout(content_, lay.line_at_offset(start));
    const size_t k = row_for_column(info, start - info.start);
    const VisualLineInfo& row = info.rows[k];
    const size_t row_begin = info.start + row.start;
    const size_t row_len = row.end - row.start;
    const size_t a = std::min(start - std::min(start, row_begin), row_len);
    // Both ends are now relative to the row, and `a` is at most row_len, as std::clamp requires.
    // For a row of bytes 20-30 and the range 25-40, a is 5 and b is 20 cut to 10.
    const size_t b = std::clamp(end - std::min(end, row_begin), a, row_len);
    const float x1 = x_in_row(row, a);
    const float x2 = x_in_row(row, b);
    return EditorBounds{element.x + gutter_width + padding_x + x1,
                        element.y + padding_y + line_height * static_cast<float>(row.row_index),
                        x2 - x1, line_height};
}

// Grows outwards from the offset in both directions, so an offset at either edge of a word still
// finds it: in "foo bar" offset 3 gives 0-3 and offset 4 gives 4-7. With no word character on
// either side the range is empty.
ByteRange MarkdownEditor::word_range_at(size_t offset) const {
    offset = snap_offset(content_, offset);
    size_t start = offset;
    while (start > 0) {
        // The decoder moves `j`, a copy, so a character that ends the word leaves `start` where it
        // was.
        size_t j = start;
        auto cp = core::decode_utf8_before(content_, j);
        if (!cp || !is_word_char(*cp)) break;
        start = j;
    }
    size_t end = offset;
    while (end < content_.size()) {
        size_t j = end;
        auto cp = core::decode_utf8(content_, j);
        if (!cp || !is_word_char(*cp)) break;
        end = j;
    }
    return {start, end};
}

}  // namespace ombrix::app
