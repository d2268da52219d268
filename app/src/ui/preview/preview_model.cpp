/*
 * Turns the parsed list of blocks into the plain facts the preview page needs, with nothing drawn
 * and no state kept between calls. Block indices tie the functions together: section lengths are
 * worked out from the heading levels, then passed in with the set of folded indices to build the
 * visible list or to find what hides a block. The rest look up headings and footnotes or give a
 * block's copied text and a heading's size.
 */
#include "ui/preview/preview_model.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/table_cells.hpp"

namespace ombrix::app {

using markdown::Block;
using markdown::BlockKind;

namespace {

const BlockKind::Heading* heading_of(const Block& b) {
    return b.kind.get_if<BlockKind::Heading>();
}

}  // namespace

std::optional<BlockRange> selected_block_range(std::optional<size_t> anchor,
                                               std::optional<size_t> focus, size_t block_count) {
    if (!anchor || block_count == 0) return std::nullopt;
    size_t last = block_count - 1;
    // Both ends are clamped before they are ordered, so indices past the end still give a range
    // inside the note: with 5 blocks, anchor 7 and focus 2 give 2 to 4.
    size_t a = std::min(*anchor, last);
    size_t b = std::min(focus.value_or(*anchor), last);
    return BlockRange{std::min(a, b), std::max(a, b)};
}

std::vector<size_t> heading_section_lengths(const std::vector<Block>& blocks) {
    std::vector<size_t> lengths(blocks.size(), 0);
    // Open headings, outermost first: their index and level. A heading
    // closes every open one of its level or deeper.
    std::vector<std::pair<size_t, uint8_t>> open;
    // For the blocks H1, text, H2, text, H1, the last heading (index 4) closes the H2 with 4 - 2 -
    // 1 = 1 and the first H1 with 4 - 0 - 1 = 3. Each heading is pushed and popped once, which
    // keeps the pass linear.
    auto close_until = [&](uint8_t level, size_t end) {
        while (!open.empty() && open.back().second >= level) {
            lengths[open.back().first] = end - open.back().first - 1;
            open.pop_back();
        }
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (const auto* h = heading_of(blocks[i])) {
            close_until(h->level, i);
            open.emplace_back(i, h->level);
        }
    }
    // Level 0 is below every heading level, so this closes whatever is still open at the end of
    // the note.
    close_until(0, blocks.size());
    return lengths;
}

std::vector<VisibleBlock> visible_blocks(const std::vector<Block>& blocks,
                                         const std::vector<size_t>& section_lengths,
                                         const std::set<size_t>& folded) {
    std::vector<VisibleBlock> out;
    out.reserve(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        size_t len = i < section_lengths.size() ? section_lengths[i] : 0;
        out.push_back({i, len});
        // Jumps to the last block of the section and lets `++i` step past it: a folded heading at
        // 0 with length 3 is followed by block 4. Folded headings inside the skipped section are
        // not looked at, so nested folds need no extra care.
        if (len > 0 && !folded.empty() && folded.contains(i)) i += len;
    }
    return out;
}

std::optional<size_t> folded_heading_hiding(const std::vector<Block>& blocks,
                                            const std::vector<size_t>& section_lengths,
                                            const std::set<size_t>& folded, size_t index) {
    for (size_t h : folded) {
        // Fold indices can outlive the parse they were made on, so one that is out of range or no
        // longer a heading is passed over. A heading never hides itself.
        if (h >= blocks.size() || h >= index || !heading_of(blocks[h])) continue;
        size_t len = h < section_lengths.size() ? section_lengths[h] : 0;
        if (index <= h + len) return h;  // folded is ordered: the outermost comes first
    }
    return std::nullopt;
}

std::string format_preview_block_plain(const Block& block) {
    if (const auto* todo = block.kind.get_if<BlockKind::Todo>()) {
        return std::string(todo->checked ? "- [x] " : "- [ ] ") + block.text;
    }
    if (block.kind.is<BlockKind::BulletItem>()) return "• " + block.text;
    if (const auto* item = block.kind.get_if<BlockKind::NumberedItem>()) {
        return std::to_string(item->start) + ". " + block.text;
    }
    if (const auto* table = block.kind.get_if<BlockKind::Table>()) {
        std::vector<std::string> lines;
        auto join = [](const std::vector<std::string>& cells) {
            std::string line;
            for (size_t k = 0; k < cells.size(); ++k) {
                if (k > 0) line += '\t';
                line += markdown::shown_table_cell(cells[k]);
            }
            return line;
        };
        // Only an empty header is dropped; an empty body row still gives an empty line, so the row
        // count is kept.
        if (!table->header.empty()) lines.push_back(join(table->header));
        for (const auto& row : table->rows) lines.push_back(join(row));
        std::string out;
        for (size_t k = 0; k < lines.size(); ++k) {
            if (k > 0) out += '\n';
            out += lines[k];
        }
        return out;
    }
    return block.text;
}

float heading_text_size(float body_size, uint8_t level) {
    switch (level) {
        case 1:
            return body_size + 11;
        case 2:
            return body_size + 7;
        case 3:
            return body_size + 3;
        default:
            return body_size + 1;
    }
}

bool heading_matches_active(std::string_view heading_text, std::string_view active) {
    return core::ascii_iequals(core::trim(heading_text), core::trim(active));
}

std::vector<TocEntry> toc_entries(const std::vector<Block>& blocks) {
    std::vector<TocEntry> out;
    for (const auto& b : blocks) {
        if (const auto* h = heading_of(b)) out.push_back({h->level, b.text});
    }
    return out;
}

std::optional<size_t> find_footnote_definition(const std::vector<Block>& blocks,
                                               std::string_view id) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto* def = blocks[i].kind.get_if<BlockKind::FootnoteDef>();
        if (def && def->id == id) return i;
    }
    return std::nullopt;
}

std::optional<size_t> find_heading(const std::vector<Block>& blocks, std::string_view query) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (heading_of(blocks[i]) && heading_matches_active(blocks[i].text, query)) return i;
    }
    return std::nullopt;
}

std::optional<size_t> visible_position(const std::vector<VisibleBlock>& visible, size_t index) {
    // The binary search needs `visible` in ascending index order, as `visible_blocks` builds it. A
    // hidden index lands on the next visible block, hence the equality check: with blocks 0 and 4
    // visible, 4 gives position 1 and 2 gives none.
    auto it = std::lower_bound(visible.begin(), visible.end(), index,
                               [](const VisibleBlock& v, size_t i) { return v.index < i; });
    if (it == visible.end() || it->index != index) return std::nullopt;
    return static_cast<size_t>(it - visible.begin());
}

}  // namespace ombrix::app
