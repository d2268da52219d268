#pragma once

#include <string_view>

#include "ombrix/markdown/highlight.hpp"
#include "syntax_tables.hpp"

namespace ombrix::markdown::detail {

// The code-line rules with the language already resolved.
void highlight_code_line_into(LineSpans& spans, std::string_view line, const CodeLanguage& lang);

}  // namespace ombrix::markdown::detail
