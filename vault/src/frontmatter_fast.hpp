#pragma once

// The two readers behind `Frontmatter::from_yaml`. Almost every header is a
// handful of "key: value" lines and short tag lists; a small reader handles
// exactly that shape without building a YAML tree, and gives up on anything
// else, which the full YAML reader then decides.

#include <optional>
#include <string_view>

#include "ombrix/core/error.hpp"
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

// The full reader: libyaml's parser, the YAML node tree and the front-matter
// reading rules.
core::Result<Frontmatter> read_frontmatter_yaml(std::string_view yaml);

// Which reader takes a header's YAML: the simple one with the full one
// behind it (what the program uses), or only one of them (for tests that
// set one against the other; with `Simple`, a header it refuses is not
// recognised).
enum class HeaderReader { Both, Simple, Full };

core::Result<Frontmatter> read_header_yaml(std::string_view yaml, HeaderReader reader);

// `Frontmatter::parse_with_header` with the given reader.
ParsedNote split_note(std::string_view text, HeaderReader reader);

}  // namespace ombrix::vault::detail
