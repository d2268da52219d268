/*
 * Maps the blocks found by the Markdown parser to byte ranges of the source and makes edits inside
 * those ranges. The parser gives first lines, the line table turns them into offsets, and both
 * block edits start from the resulting list. The list is rebuilt from the body on each call, so a
 * block index must belong to exactly the text passed with it.
 */
#include "note_text/block_edits.hpp"

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/markdown_parser.hpp"

namespace ombrix::app {

namespace {

struct LineSpan {
    size_t start = 0;
    size_t end = 0;  // past the text, line end excluded
    bool blank = false;
};

// Entry i describes source line i, which lets the parser's 0-based line numbers index the result
// directly.
std::vector<LineSpan> line_spans(std::string_view text) {
    std::vector<LineSpan> lines;
    core::for_each_line<core::LineEnds::LfAfterAnyCrs>(text, [&](const core::TextLine& line) {
        lines.push_back({line.start, line.start + line.text.size(), core::trim(line.text).empty()});
        return true;
    });
    return lines;
}

}  // namespace

std::vector<BlockSource> block_sources(std::string_view body) {
    markdown::MarkdownParser parser;
    std::vector<size_t> firsts = parser.block_first_lines(body);
    std::vector<LineSpan> lines = line_spans(body);
    std::vector<BlockSource> sources;
    sources.reserve(firsts.size());
    for (size_t i = 0; i < firsts.size(); ++i) {
        // Clamping to the line count lets a block that starts past the last line be handled below
        // instead of indexing out of range.
        size_t first = std::min(firsts[i], lines.size());
        size_t limit = i + 1 < firsts.size() ? std::min(firsts[i + 1], lines.size()) : lines.size();
        size_t end = limit;
        while (end > first + 1 && lines[end - 1].blank) --end;
        // Two blocks reported on the same first line leave limit equal to first, so the end is
        // raised to cover that one line. Without this, lines[end - 1] would name the line before
        // the block.
        if (end < first + 1) end = std::min(first + 1, lines.size());
        BlockSource source{.first_line = first, .end_line = end};
        if (first < lines.size()) {
            source.start = lines[first].start;
            source.end = lines[end - 1].end;
        } else {
            // A block without a line of its own gets an empty range at the end of the body, so a
            // splice there appends.
            source.start = source.end = body.size();
        }
        sources.push_back(source);
    }
    return sources;
}

std::optional<std::string> toggle_task_in_body(std::string_view body, size_t block_index) {
    std::vector<BlockSource> sources = block_sources(body);
    if (block_index >= sources.size()) return std::nullopt;
    const BlockSource& source = sources[block_index];
    if (source.start >= body.size()) return std::nullopt;
    size_t line_end = body.find('\n', source.start);
    std::string_view line =
        body.substr(source.start, line_end == std::string_view::npos ? std::string_view::npos
                                                                     : line_end - source.start);
    std::string_view task = core::trim_start(line);
    // The parser reads "- [ ] ", "- [x] " and "- [X] " as tasks.
    if (task.size() < 6 || !task.starts_with("- [") || task[4] != ']' || task[5] != ' ')
        return std::nullopt;
    // The size difference is the width of the indentation, and 3 skips "- [". For "  - [ ] a"
    // starting at byte 10 the mark is 10 + 2 + 3 = 15.
    size_t mark = source.start + (line.size() - task.size()) + 3;
    std::string out(body);
    char& box = out[mark];
    if (box == ' ') {
        box = 'x';
    } else if (box == 'x' || box == 'X') {
        box = ' ';
    } else {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> splice_block(std::string_view body, size_t block_index,
                                        std::string_view replacement) {
    std::vector<BlockSource> sources = block_sources(body);
    if (block_index >= sources.size()) return std::nullopt;
    const BlockSource& source = sources[block_index];
    std::string out;
    out.reserve(body.size() + replacement.size());
    out.append(body.substr(0, source.start));
    out.append(replacement);
    // The range ends before the line end, so the old line feed and the blank lines after the block
    // survive. Replacing "a" in "a\n\nb" with "X" gives "X\n\nb".
    out.append(body.substr(source.end));
    return out;
}

std::string append_after_trimmed(std::string_view text, std::string_view addition) {
    std::string_view kept = core::trim_end(text);
    if (kept.empty()) return std::string(addition);
    std::string out;
    out.reserve(kept.size() + 1 + addition.size());
    out.append(kept);
    out.push_back('\n');
    out.append(addition);
    return out;
}

}  // namespace ombrix::app
