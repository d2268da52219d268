#pragma once

// What the preview page shows, worked out from the parsed note without any
// drawing: which blocks are selected, which are visible under folded
// headings and how long each heading's section is, the plain text of a
// block, heading sizes and the table-of-contents entries.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/markdown/block.hpp"

namespace ombrix::app {

// The selected blocks, first ≤ last, both inside the note.
struct BlockRange {
    size_t first = 0;
    size_t last = 0;
    bool contains(size_t i) const { return first <= i && i <= last; }
    friend bool operator==(const BlockRange&, const BlockRange&) = default;
};

// The blocks between `anchor` and `focus` (none counts as the anchor), both
// clamped to the last of `block_count` blocks. None without an anchor or
// without blocks.
std::optional<BlockRange> selected_block_range(std::optional<size_t> anchor,
                                               std::optional<size_t> focus, size_t block_count);

// One block the preview shows: its index in the note and, for a heading,
// the number of blocks of its section (0 for every other block).
struct VisibleBlock {
    size_t index = 0;
    size_t section_len = 0;
    friend bool operator==(const VisibleBlock&, const VisibleBlock&) = default;
};

// The section length of every block: for a heading of level L, the blocks
// after it up to the next heading of level L or lower (or the end); 0 for
// other blocks. Linear in the number of blocks.
std::vector<size_t> heading_section_lengths(const std::vector<markdown::Block>& blocks);

// The blocks shown when the headings at `folded` (block indices of this
// note) are folded: a folded heading stays, its whole section (deeper
// headings included) is left out. An index in `folded` that is not a
// heading, or a heading with an empty section, hides nothing.
std::vector<VisibleBlock> visible_blocks(const std::vector<markdown::Block>& blocks,
                                         const std::vector<size_t>& section_lengths,
                                         const std::set<size_t>& folded);

// The folded heading whose section holds block `index`, outermost first;
// none when the block is visible.
std::optional<size_t> folded_heading_hiding(const std::vector<markdown::Block>& blocks,
                                            const std::vector<size_t>& section_lengths,
                                            const std::set<size_t>& folded, size_t index);

// A block as plain text for copying: tasks as "- [x] text", bullets as
// "• text", numbered items as "3. text", tables as tab-separated lines
// (an empty header row left out), every other block its text.
std::string format_preview_block_plain(const markdown::Block& block);

// Pixel size of a heading of `level` over a body size: +11, +7, +3 for
// levels 1 to 3, +1 for every other level.
float heading_text_size(float body_size, uint8_t level);

// The heading an `active` jump target highlights: equal after trimming,
// ASCII letters compared without case.
bool heading_matches_active(std::string_view heading_text, std::string_view active);

// A heading of the note for the table of contents.
struct TocEntry {
    uint8_t level = 1;
    std::string text;
    friend bool operator==(const TocEntry&, const TocEntry&) = default;
};

// Every heading of the note in order; no cap, no de-duplication.
std::vector<TocEntry> toc_entries(const std::vector<markdown::Block>& blocks);

// The first footnote definition with exactly this id.
std::optional<size_t> find_footnote_definition(const std::vector<markdown::Block>& blocks,
                                               std::string_view id);

// The first heading whose text equals `query` after trimming, ASCII letters
// compared without case.
std::optional<size_t> find_heading(const std::vector<markdown::Block>& blocks,
                                   std::string_view query);

// Position of block `index` in `visible`, none when it is hidden.
std::optional<size_t> visible_position(const std::vector<VisibleBlock>& visible, size_t index);

}  // namespace ombrix::app
