#pragma once

// Edits made from the rendered preview change the note's source only inside
// the block they touch: the blocks are found with their source lines and the
// new bytes are spliced in, so every other byte of the note stays as written.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::app {

// Where one block of a note body lies in its source.
struct BlockSource {
    size_t first_line = 0;  // 0-based, as the Markdown parser counts lines
    size_t end_line = 0;    // one past its last line; blank lines after it left out
    size_t start = 0;       // byte offset of its first line
    size_t end = 0;         // byte offset just past its last line's text (line end excluded)

    friend bool operator==(const BlockSource&, const BlockSource&) = default;
};

// The source of every block the parser reads from `body`, in block order
// (one entry per parsed block).
std::vector<BlockSource> block_sources(std::string_view body);

// `body` with the task box on the first line of block `block_index` flipped
// ("[ ]" to "[x]", "[x]"/"[X]" to "[ ]"); only that one byte changes. None
// when the block does not exist or its first line is not a task line.
std::optional<std::string> toggle_task_in_body(std::string_view body, size_t block_index);

// `body` with the source of block `block_index` replaced by `replacement`
// (its line ends included as given); the bytes before and after the block
// are kept exactly. None when the block does not exist.
std::optional<std::string> splice_block(std::string_view body, size_t block_index,
                                        std::string_view replacement);

// `text` with `addition` appended after its last non-blank character and
// one line feed; an empty or blank text gives `addition` alone.
std::string append_after_trimmed(std::string_view text, std::string_view addition);

}  // namespace ombrix::app
