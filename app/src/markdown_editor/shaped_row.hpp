#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "markdown_editor/byte_range.hpp"
#include "ombrix/markdown/highlight.hpp"

namespace ombrix::app {

// One visual row of shaped text, as the layout measures it. Offsets are
// byte offsets into the row's own text.
class ShapedRow {
public:
    virtual ~ShapedRow() = default;
    virtual float width() const = 0;
    virtual size_t len() const = 0;
    // x of the caret before the character at `index`; the width at or past
    // the end.
    virtual float x_for_index(size_t index) const = 0;
    // The character boundary closest to `x`.
    virtual size_t index_for_x(float x) const = 0;
};

using ShapedRowPtr = std::shared_ptr<const ShapedRow>;

// Turns one logical line into shaped text with the fonts and colours of the
// frame (the element supplies one over the UI kit's text system; tests use a
// fixed-width one). `marked` is the line's input-method text, line-local.
class LineShaper {
public:
    virtual ~LineShaper() = default;
    // Shapes the bytes [start, end) of `line`, styled by the spans of the
    // whole line.
    virtual ShapedRowPtr shape(std::string_view line,
                               std::span<const markdown::HighlightSpan> spans,
                               std::optional<ByteRange> marked, size_t start, size_t end) = 0;
};

}  // namespace ombrix::app
