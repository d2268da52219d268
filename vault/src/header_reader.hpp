#pragma once

// Which reader takes a note's header: the small reader with the full one
// behind it (what the program uses), or one of them alone (for tests and
// fuzz targets that set one against the other).

#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault::detail {

// `Simple`: a header the small reader refuses is not recognised.
enum class HeaderReader { Both, Simple, Full };

core::Result<Frontmatter> read_header_yaml(std::string_view yaml, HeaderReader reader);

// `Frontmatter::parse_with_header` with the given reader.
ParsedNote split_note(std::string_view text, HeaderReader reader);

}  // namespace ombrix::vault::detail
