#include "transclusion/transclusion.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

std::vector<const markdown::Block*> all_of(std::span<const markdown::Block> blocks) {
    std::vector<const markdown::Block*> out;
    out.reserve(blocks.size());
    for (const auto& block : blocks) out.push_back(&block);
    return out;
}

// Whether `text` holds the block id `id` ("^name") as a word of its own:
// "^ab" is not found in "^abc" nor in "x^ab".
bool holds_block_id(std::string_view text, std::string_view id) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (size_t at = text.find(id); at != std::string_view::npos; at = text.find(id, at + 1)) {
        const size_t end = at + id.size();
        if ((at == 0 || is_space(text[at - 1])) && (end == text.size() || is_space(text[end])))
            return true;
    }
    return false;
}

}  // namespace

std::pair<std::vector<const markdown::Block*>, TransclusionKind> extract_transcluded_blocks(
    std::span<const markdown::Block> blocks, std::optional<std::string_view> fragment) {
    if (!fragment) return {all_of(blocks), TransclusionKind::WholeNote};
    std::string_view f = core::trim(*fragment);

    if (!f.empty() && f.front() == '^') {
        if (blocks.empty()) return {{}, TransclusionKind::WholeNote};
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (!holds_block_id(blocks[i].text, f)) continue;
            // An id on a line of its own names the block before it (a
            // callout, quote, list or table cannot end with it).
            if (core::trim(blocks[i].text) == f && i > 0)
                return {{&blocks[i - 1]}, TransclusionKind::BlockRef};
            return {{&blocks[i]}, TransclusionKind::BlockRef};
        }
    }

    std::vector<const markdown::Block*> section;
    std::optional<uint8_t> level;
    for (const auto& block : blocks) {
        const auto* heading = block.kind.get_if<markdown::BlockKind::Heading>();
        if (!level) {
            if (heading && core::ascii_iequals(core::trim(block.text), f)) {
                level = heading->level;
                section.push_back(&block);
            }
            continue;
        }
        if (heading && heading->level <= *level) break;
        section.push_back(&block);
    }
    if (!section.empty()) return {std::move(section), TransclusionKind::Section};
    return {all_of(blocks), TransclusionKind::WholeNote};
}

}  // namespace ombrix::app
