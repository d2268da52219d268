#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ombrix/markdown/inline_span.hpp"

namespace ombrix::markdown {

// "&", "<", ">" and '"' as entities ("&" first); apostrophes stay.
std::string esc_xml(std::string_view text);

// The HTML of a run of spans, concatenated in order.
std::string spans_html(std::span<const InlineSpan> spans);

}  // namespace ombrix::markdown
