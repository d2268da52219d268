#pragma once

#include <string_view>
#include <vector>

namespace ombrix::markdown {

// The lines of a text: split at "\n", with the carriage returns right
// before each line end (and at the very end of the text) dropped. A final
// "\n" makes no extra empty line; an empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace ombrix::markdown
