#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix::app {

// The list marker that starts `line` ("- [ ] ", "- [x] ", "- ", "* ", "> "
// or digits and ". "), tested on the line as passed (the caller strips the
// indentation). A checked task gives "- [x] " whatever the case of its x.
std::optional<std::string> detect_list_prefix(std::string_view line);

}  // namespace ombrix::app
