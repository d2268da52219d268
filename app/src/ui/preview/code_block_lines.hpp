#pragma once

// A long code block drawn a few lines at a time: one unwrapped row per line
// at a fixed height, only the lines near the viewport built, spacers of the
// exact height of the others. What a host keeps of such a block between
// frames (its lines, indexed as the block grows, and the height of what
// surrounds them as last drawn) and which lines a frame builds.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::app {

// Code blocks of at least this many lines are drawn a window of lines at a
// time (rows that never wrap; the block scrolls sideways); shorter ones
// build every line and wrap as before.
inline constexpr size_t kWindowedCodeLines = 64;
// A line row of a windowed block, and the gap between two rows.
inline constexpr float kCodeLineHeight = 20;
inline constexpr float kCodeLineGap = 2;

// Where each line of a code block's text starts, kept between frames. The
// lines are those `core::split_at_line_feeds` gives: n line feeds make
// n + 1 lines, the last possibly empty.
class CodeLineIndex {
public:
    // Brings the index up to `text`. When `text` begins with the text
    // indexed last (a block that grew), only the new part is looked through
    // for line feeds; any other text is indexed whole.
    void update(std::string_view text);

    // Number of lines; 0 before the first update.
    size_t size() const { return starts_.size(); }
    // Line `i` (< size()) without its line feed.
    std::string_view line(size_t i) const;
    // The text indexed last.
    const std::string& text() const { return text_; }
    // Bytes the last update looked through for line feeds (for tests).
    size_t bytes_read() const { return read_; }

private:
    std::string text_;
    std::vector<size_t> starts_;
    size_t read_ = 0;
};

// The lines to build and the spacers that stand for the others.
struct LineWindow {
    size_t first = 0;  // first line built
    size_t last = 0;   // one past the last line built
    float before = 0;  // height of the spacer for the lines before `first`
    float after = 0;   // height of the spacer for the lines from `last` on
    friend bool operator==(const LineWindow&, const LineWindow&) = default;
};

// The lines of a column of `count` windowed lines that overlap
// [top, bottom), measured from the top of line 0. A range above the first
// line still builds the first, one past the end the last; no lines build
// none. A spacer's height counts the gaps between the lines it stands for;
// the column adds the gap beside the spacer itself, so spacers, built lines
// and gaps add up to `code_lines_height(count)`.
LineWindow code_line_window(size_t count, float top, float bottom);

// The height of `count` windowed lines with their gaps.
float code_lines_height(size_t count);

// Width of the line-number column of a block of `count` lines: 24 px, more
// when its numbers have more than three digits (12 px monospace digits).
float code_line_number_width(size_t count);

// What a host keeps of one long code block between frames.
struct KeptCodeBlock {
    CodeLineIndex lines;
    // As last drawn (0: never drawn): the top of line 0 below the block's
    // top, and the block's height less its lines' (header, paddings).
    float lines_top = 0;
    float chrome = 0;

    // The block's height with its lines: exact once drawn, estimated
    // before.
    float height() const;
    // The lines to build when [top, bottom) of the block (measured from its
    // top) is near the viewport.
    LineWindow window(float top, float bottom) const;
};

}  // namespace ombrix::app
