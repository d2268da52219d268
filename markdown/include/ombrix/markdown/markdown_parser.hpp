#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/core/uuid.hpp"
#include "ombrix/markdown/block.hpp"

namespace ombrix::markdown {

// Line-oriented Markdown reader and writer. Reading classifies each line by
// a fixed sequence of prefix checks and gathers multi-line blocks by simple
// continuation rules; nothing nests. Writing produces one normal form that
// reads back into the same blocks.
//
// The parser owns the generator that gives blocks their ids; it is seeded
// once from the operating system.
class MarkdownParser {
public:
    MarkdownParser() = default;
    explicit MarkdownParser(core::UuidGenerator ids) : ids_(std::move(ids)) {}

    // Never fails and never returns an empty list.
    std::vector<Block> parse(std::string_view text);

    // The 0-based line (as `split_lines` counts them) on which each block of
    // `parse(text)` starts, one entry per block in the same order. Lets a
    // caller change one block's source line and leave the rest of the text
    // as written. An empty text gives {0} for its one empty paragraph.
    std::vector<size_t> block_first_lines(std::string_view text);

    // Never fails; blocks are separated by one blank line and the text ends
    // in a single "\n".
    static std::string serialize(const std::vector<Block>& blocks);

    // Helpers over one trimmed line.
    static std::vector<std::string> split_table_row(std::string_view t);
    static bool is_table_separator(std::string_view t);
    // (source, alt)
    static std::optional<std::pair<std::string, std::optional<std::string>>> parse_image_embed_line(
        std::string_view t);
    // (label, first text)
    static std::optional<std::pair<std::string, std::string>> parse_footnote_def_line(
        std::string_view t);
    // (number, item text)
    static std::optional<std::pair<uint64_t, std::string>> parse_numbered_list_line(
        std::string_view t);

    core::UuidGenerator& ids() { return ids_; }

private:
    core::UuidGenerator ids_;
};

}  // namespace ombrix::markdown
