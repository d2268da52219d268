#pragma once

// The inline scanner behind parse_inlines, for readers that parse many
// blocks and keep one list of spans to fill again for each.

#include <string_view>
#include <vector>

#include "ombrix/markdown/inline_span.hpp"

namespace ombrix::markdown::detail {

// Appends the spans of `text` to `out`: the same spans, in the same order,
// as parse_inlines(text).
void append_inlines(std::string_view text, std::vector<InlineSpan>& out);

}  // namespace ombrix::markdown::detail
