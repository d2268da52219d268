/*
 * Measures text with fixed advances, so tests can work out expected pixel positions by hand. The
 * shaper cuts the requested byte range out of a line and returns a row that answers offset-to-x
 * and x-to-offset queries. The layout helper hands such a shaper to an editor's layout, sets
 * bounds to match and returns the shaper, whose call count the test can then read.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/shaped_row.hpp"
#include "markdown_editor/soft_wrap.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app::testing {

// A row measured with fixed advances: `narrow` px per character, `wide`
// for East Asian wide ones.
class FixedWidthRow final : public ShapedRow {
public:
    FixedWidthRow(std::string_view text, float narrow, float wide) : len_(text.size()) {
        // One x per byte plus one for the end: "a中" at 8 and 16 px gives xs_ {0, 8, 8, 8, 24} and
        // boundaries_ {0, 1, 4}.
        xs_.assign(text.size() + 1, 0);
        boundaries_.push_back(0);
        float x = 0;
        size_t i = 0;
        while (i < text.size()) {
            size_t j = i;
            auto cp = core::decode_utf8(text, j);
            // A byte that does not decode counts as one narrow character, so the loop still
            // advances.
            if (!cp) j = i + 1;
            for (size_t k = i; k < j; ++k) xs_[k] = x;
            x += cp && is_cjk_or_fullwidth(*cp) ? wide : narrow;
            i = j;
            boundaries_.push_back(i);
        }
        xs_[text.size()] = x;
        width_ = x;
    }
    float width() const override { return width_; }
    size_t len() const override { return len_; }
    float x_for_index(size_t index) const override { return index >= len_ ? width_ : xs_[index]; }
    size_t index_for_x(float x) const override {
        size_t best = 0;
        float best_d = 1e30f;
        for (size_t b : boundaries_) {
            float d = std::abs(xs_[b] - x);
            // The strict comparison keeps the earlier boundary on a tie: x = 4 in "ab" gives 0.
            if (d < best_d) {
                best_d = d;
                best = b;
            }
        }
        return best;
    }

private:
    size_t len_;
    float width_ = 0;
    std::vector<float> xs_;
    std::vector<size_t> boundaries_;
};

class FixedWidthShaper final : public LineShaper {
public:
    explicit FixedWidthShaper(float narrow = 8, float wide = 16) : narrow_(narrow), wide_(wide) {}
    ShapedRowPtr shape(std::string_view line, std::span<const markdown::HighlightSpan>,
                       std::optional<ByteRange>, size_t start, size_t end) override {
        ++calls;
        // Offsets in the row count from `start`, not from the beginning of the line.
        return std::make_shared<FixedWidthRow>(line.substr(start, end - start), narrow_, wide_);
    }
    int calls = 0;

private:
    float narrow_;
    float wide_;
};

// Lays the editor out as if painted at (0, 0) with a text area `wrap` px
// wide, 8 px per character (16 for wide ones).
inline std::shared_ptr<FixedWidthShaper> lay_out(MarkdownEditor& editor, float wrap) {
    auto shaper = std::make_shared<FixedWidthShaper>();
    editor.layout().configure(
        editor.content(), shaper,
        LayoutMetrics{editor.single_line ? 0 : wrap, editor.font_size, false});
    // Gutter and both paddings are added so that the text area itself stays `wrap` px wide.
    editor.last_bounds =
        EditorBounds{0, 0, wrap + editor.gutter_width + 2 * editor.padding_x, 2000};
    return shaper;
}

}  // namespace ombrix::app::testing
