#pragma once

// Reading a text back against a locale pack text with "{name}"
// placeholders, for texts that were written in one language and are shown
// in another.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::app {

using TemplateValues = std::vector<std::pair<std::string, std::string>>;

// The values of `pattern`'s "{name}" placeholders when `text` is `pattern`
// with them filled in; none when it is not. Each placeholder takes the text
// up to the first place the literal after it follows (a last placeholder
// takes the rest, up to a literal end); two placeholders with nothing
// between never match.
std::optional<TemplateValues> match_template(std::string_view pattern, std::string_view text);

}  // namespace ombrix::app
