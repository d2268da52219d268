#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown_editor/byte_range.hpp"
#include "markdown_editor/shaped_row.hpp"
#include "markdown_editor/soft_wrap.hpp"
#include "ombrix/markdown/highlight.hpp"

namespace ombrix::app {

// One visual row of a line: line-local byte range, its index among all
// visual rows of the text, and its shaped text.
struct VisualLineInfo {
    ShapedRowPtr shaped;
    size_t start = 0;
    size_t end = 0;
    size_t row_index = 0;
};

// One logical line: its byte range in the text (the end is before the line
// feed), its first visual row and its rows (at least one).
struct LineLayoutInfo {
    std::vector<VisualLineInfo> rows;
    size_t start = 0;
    size_t end = 0;
    size_t first_row = 0;
};

// What the rows of a line depend on besides its text.
struct LayoutMetrics {
    float wrap_width = 720;  // 0: no soft wrap
    float font_size = 14;
    bool light = false;
    friend bool operator==(const LayoutMetrics&, const LayoutMetrics&) = default;
};

// Where a line stands with respect to fenced code: a fence line itself,
// code inside a fence (with the fence's language), or Markdown.
struct FenceContext {
    enum class Kind : uint8_t { Markdown, FenceLine, Code };
    Kind kind = Kind::Markdown;
    std::string language;
    friend bool operator==(const FenceContext&, const FenceContext&) = default;
};

// The highlight and shape of one line, kept until its text changes.
struct CachedLineShape {
    FenceContext context;  // what `spans` were made with
    markdown::LineSpans spans;
    bool highlighted = false;
    bool shaped = false;
    std::optional<ByteRange> marked;  // line-local input-method text
    std::vector<RowRange> rows;
    std::vector<ShapedRowPtr> shaped_rows;
};

// The editor's line index and lazily built line layout. It follows the
// text through `sync`, which is told how much of the text is unchanged at
// both ends, so an edit costs in proportion to the lines it touches.
// Lines are highlighted and shaped only when something asks for them (the
// element for the lines on screen, hit testing for the lines it visits);
// every other line carries an estimated row count.
class EditorLayout {
public:
    EditorLayout();

    // The text now equals the previous one except between its first
    // `prefix` and its last `suffix` bytes.
    void sync(std::string_view text, size_t prefix, size_t suffix);
    bool synced() const { return synced_; }
    void set_marked(std::optional<ByteRange> marked) { marked_ = marked; }

    // Sets the shaper and metrics for the lines to come. Shapes made with
    // other ones are dropped; a new wrap width or font size re-estimates
    // every line. Returns whether anything was dropped.
    bool configure(std::string_view text, std::shared_ptr<LineShaper> shaper,
                   LayoutMetrics metrics);
    // Forgets every shape (the font changed).
    void drop_shapes();
    bool has_shaper() const { return shaper_ != nullptr; }
    const std::shared_ptr<LineShaper>& shaper() const { return shaper_; }
    const LayoutMetrics& metrics() const { return metrics_; }

    size_t line_count() const { return starts_.size(); }
    size_t text_length() const { return text_len_; }
    size_t line_start(size_t line) const { return starts_[line]; }
    size_t line_end(size_t line) const {
        return line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_len_;
    }
    // The line holding `offset`, whose start and end both count as inside.
    size_t line_at_offset(size_t offset) const;
    // The line holding visual row `row`; none past the last row.
    std::optional<size_t> line_at_row(size_t row);
    size_t first_row(size_t line);
    // Exact once the line has been shaped at the current metrics, else
    // estimated.
    size_t row_count(size_t line) const { return rows_[line]; }
    size_t total_rows() const { return total_rows_; }
    bool is_shaped(size_t line) const;

    FenceContext fence_context(std::string_view text, size_t line) const;
    const markdown::LineSpans& spans(std::string_view text, size_t line);
    // The line's rows, shaped now when they are not cached. Needs a shaper.
    LineLayoutInfo line_layout(std::string_view text, size_t line);

    // Keeps memory bounded on long notes: beyond a few thousand shaped
    // lines, drops the shapes of lines outside [first, last] (row counts
    // stay exact).
    void trim_shapes(size_t first, size_t last);
    size_t shaped_line_count() const { return shaped_lines_; }
    // How many lines were shaped since the counter was last reset.
    size_t shaped_since_reset() const { return shape_counter_; }
    void reset_shape_counter() { shape_counter_ = 0; }

private:
    CachedLineShape& entry(size_t line);
    void set_rows(size_t line, size_t rows);
    size_t estimate_rows(std::string_view line) const;
    void reestimate_all(std::string_view text);

    std::vector<size_t> starts_;
    std::vector<uint32_t> rows_;
    std::vector<std::unique_ptr<CachedLineShape>> cache_;
    std::vector<size_t> fences_;         // fence lines, ascending
    std::vector<size_t> first_rows_{0};  // first rows of lines 0 ..= `valid_rows_`
    size_t valid_rows_ = 0;
    size_t total_rows_ = 0;
    size_t text_len_ = 0;
    size_t shaped_lines_ = 0;
    size_t shape_counter_ = 0;
    bool synced_ = false;
    std::optional<ByteRange> marked_;
    std::shared_ptr<LineShaper> shaper_;
    LayoutMetrics metrics_;
};

// True for a line that opens or closes a fenced code block.
bool is_fence_line(std::string_view line);

}  // namespace ombrix::app
