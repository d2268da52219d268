/*
 * Appends a span to a line's list, dropping empty ones and widening the last span when the new one
 * continues it.
 */
#include "ombrix/markdown/highlight.hpp"

namespace ombrix::markdown {

void push_span(LineSpans& spans, size_t start, size_t end, uint8_t kind) {
    if (start >= end) return;
    if (!spans.empty() && spans.back().kind == kind && spans.back().end == start) {
        spans.back().end = static_cast<uint32_t>(end);
        return;
    }
    spans.push_back(HighlightSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(end), kind});
}

}  // namespace ombrix::markdown
