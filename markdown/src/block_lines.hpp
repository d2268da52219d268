#pragma once

// What the block reader knows about lines, for readers of a growing text.

#include <cstddef>
#include <string_view>
#include <variant>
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

// Where line `line` (counted from 0, lines ending at "\n") of `text` starts.
inline size_t line_offset(std::string_view text, size_t line) {
    size_t offset = 0;
    for (size_t k = 0; k < line; ++k) offset = text.find('\n', offset) + 1;
    return offset;
}

// The one empty paragraph the reader gives for a text without blocks.
inline bool is_filler(const std::vector<Block>& blocks) {
    return blocks.size() == 1 &&
           std::holds_alternative<BlockKind::Paragraph>(blocks[0].kind.value) &&
           blocks[0].text.empty();
}

}  // namespace ombrix::markdown::detail
