// Moving, duplicating, deleting and indenting whole lines.
#include <algorithm>

#include "markdown_editor/list_prefix.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "markdown_editor/text_transforms.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

size_t line_start_before(std::string_view text, size_t offset) {
    if (offset == 0) return 0;
    // The search starts one byte back because a line feed at `offset` ends the offset's own line:
    // in "ab\ncd" offset 2 gives 0 and offset 3 gives 3.
    size_t nl = text.rfind('\n', offset - 1);
    return nl == std::string_view::npos ? 0 : nl + 1;
}

struct Selection {
    size_t lo;
    size_t hi;
};

Selection ordered(std::string_view text, size_t a, size_t b) {
    return {std::min({a, b, text.size()}), std::min(std::max(a, b), text.size())};
}

}  // namespace

std::optional<std::pair<size_t, size_t>> selected_lines_bounds(std::string_view text, size_t a,
                                                               size_t b) {
    auto [s, e] = ordered(text, a, b);
    // A selection ending just past a line feed does not take in the next line: 0-2 in "a\nb"
    // covers only the first.
    if (s < e && text[e - 1] == '\n') --e;
    size_t start = line_start_before(text, s);
    size_t end = text.find('\n', e);
    if (end == std::string_view::npos) end = text.size();
    return std::pair{start, std::max(start, end)};
}

std::optional<TextEdit> move_lines_edit(std::string_view text, size_t a, size_t b,
                                        LineDirection direction) {
    // The dereference relies on selected_lines_bounds returning a value for any input, as it
    // clamps both offsets to the text.
    auto [bs, be] = *selected_lines_bounds(text, a, b);
    auto sel = ordered(text, a, b);
    std::string_view block = text.substr(bs, be - bs);
    if (direction == LineDirection::Up) {
        if (bs == 0) return std::nullopt;
        size_t above = line_start_before(text, bs - 1);
        std::string_view line = text.substr(above, bs - 1 - above);
        // The block moves back by the length of the line above plus its line feed. Moving "cd" up
        // in "ab\ncd" rewrites 0-5 as "cd\nab" with a shift of 3, so a cursor at 4 goes to 1.
        size_t shift = bs - above;
        return TextEdit{std::string(block) + "\n" + std::string(line), above, be, sel.lo - shift,
                        sel.hi - shift};
    }
    // Below the text's size, `be` is the position of a line feed, so the line below starts at be +
    // 1.
    if (be >= text.size()) return std::nullopt;
    size_t below_end = text.find('\n', be + 1);
    if (below_end == std::string_view::npos) below_end = text.size();
    std::string_view line = text.substr(be + 1, below_end - be - 1);
    size_t shift = below_end - be;
    return TextEdit{std::string(line) + "\n" + std::string(block), bs, below_end, sel.lo + shift,
                    sel.hi + shift};
}

std::optional<TextEdit> duplicate_lines_edit(std::string_view text, size_t a, size_t b,
                                             LineDirection direction) {
    auto [bs, be] = *selected_lines_bounds(text, a, b);
    auto sel = ordered(text, a, b);
    std::string_view block = text.substr(bs, be - bs);
    std::string doubled = std::string(block) + "\n" + std::string(block);
    // The text comes out the same for both directions; only the selection differs, staying on the
    // upper copy for Up and moving to the lower one for Down.
    size_t shift = direction == LineDirection::Up ? 0 : block.size() + 1;
    return TextEdit{std::move(doubled), bs, be, sel.lo + shift, sel.hi + shift};
}

std::optional<TextEdit> delete_lines_edit(std::string_view text, size_t a, size_t b) {
    if (text.empty()) return std::nullopt;
    auto [bs, be] = *selected_lines_bounds(text, a, b);
    // The line feed after the block goes with it, leaving the cursor at the start of the line that
    // follows.
    if (be < text.size()) return TextEdit{"", bs, be + 1, bs, bs};
    if (bs == 0) return TextEdit{"", 0, be, 0, 0};
    // The last lines have no line feed after them, so the one before is removed instead. Deleting
    // "cd" in "ab\ncd" removes 2-5 and puts the cursor at 0, the start of the line above.
    size_t cursor = line_start_before(text, bs - 1);
    return TextEdit{"", bs - 1, be, cursor, cursor};
}

std::optional<TextEdit> list_indent_edit(std::string_view text, size_t cursor, IndentStep step) {
    cursor = snap_offset(text, cursor);
    auto [ls, le] = line_range_at(text, cursor);
    std::string_view line = text.substr(ls, le - ls);
    // Leading blanks are trimmed first so that nested items count as list lines too; other lines
    // get no edit.
    if (!detect_list_prefix(core::trim_start(line))) return std::nullopt;
    if (step == IndentStep::Indent) return TextEdit{"  ", ls, ls, cursor + 2, cursor + 2};
    size_t removed = 0;
    if (line.starts_with('\t')) {
        removed = 1;
    } else if (line.starts_with(' ')) {
        // Takes one indent step of two blanks, or the single one that is there.
        removed = line.size() >= 2 && line[1] == ' ' ? 2 : 1;
    } else {
        return std::nullopt;
    }
    // A cursor inside the removed blanks lands on the line start: with the line at 10, the cursor
    // at 11 and 2 removed, 9 is raised to 10. The comparison keeps the subtraction from wrapping
    // near offset 0.
    size_t moved = std::max(ls, cursor >= removed ? cursor - removed : 0);
    return TextEdit{"", ls, ls + removed, moved, moved};
}

}  // namespace ombrix::app
