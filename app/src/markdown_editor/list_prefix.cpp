/*
 * Matches a line against the fixed markers first, then against a run of ASCII digits before the
 * first dot and space.
 */
#include "markdown_editor/list_prefix.hpp"

namespace ombrix::app {

std::optional<std::string> detect_list_prefix(std::string_view line) {
    // Task markers are tried first, since "- " would match them too.
    if (line.starts_with("- [ ] ")) return std::string("- [ ] ");
    if (line.starts_with("- [x] ") || line.starts_with("- [X] ")) return std::string("- [x] ");
    if (line.starts_with("- ") || line.starts_with("* ") || line.starts_with("> ")) {
        return std::string(line.substr(0, 2));
    }
    size_t dot = line.find(". ");
    // "12. x" has its dot at 2 and gives "12. ".
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    for (size_t i = 0; i < dot; ++i) {
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
    }
    return std::string(line.substr(0, dot + 2));
}

}  // namespace ombrix::app
