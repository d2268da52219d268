#pragma once

// What the block reader knows about lines, for readers of a growing text.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ombrix/core/uuid.hpp"
#include "ombrix/markdown/block.hpp"

namespace ombrix::markdown::detail {

// `MarkdownParser::parse(text)` with `block_first_lines(text)` in
// `first_lines`, in one reading; `ids` gives the block ids.
std::vector<Block> parse_with_first_lines(std::string_view text, core::UuidGenerator& ids,
                                          std::vector<size_t>& first_lines);

// Whether a (trimmed) line ends a paragraph it follows: a blank line, or one
// that starts a block of another kind.
bool ends_paragraph(std::string_view t);

}  // namespace ombrix::markdown::detail
