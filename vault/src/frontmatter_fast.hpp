#pragma once

// The small reader behind `Frontmatter::from_yaml`. Almost every header is a
// handful of "key: value" lines and short tag lists; this reader handles
// exactly that shape without building a YAML tree, and gives up on anything
// else, which the full YAML reader (frontmatter_yaml.hpp) then decides.

#include <optional>
#include <string_view>

#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault::detail {

// The front matter of a header in the simple shape: a block mapping at
// column 0 whose keys are plain words and whose values are plain scalars on
// the key's line, flow sequences of plain words ("[a, b]"), or nothing
// followed by a block sequence of plain scalars ("- x" lines at indent 0 or
// 2); blank lines and comment lines at column 0 in between; LF or CRLF line
// ends. Nothing when the text is anything else: the result, when there is
// one, is exactly what `read_frontmatter_yaml` gives.
std::optional<Frontmatter> read_simple_frontmatter(std::string_view yaml);

}  // namespace ombrix::vault::detail
