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

}  // namespace

std::pair<std::vector<const markdown::Block*>, TransclusionKind> extract_transcluded_blocks(
    std::span<const markdown::Block> blocks, std::optional<std::string_view> fragment) {
    if (!fragment) return {all_of(blocks), TransclusionKind::WholeNote};
    std::string_view f = core::trim(*fragment);

    if (!f.empty() && f.front() == '^') {
        if (blocks.empty()) return {{}, TransclusionKind::WholeNote};
        for (const auto& block : blocks) {
            if (block.text.find(f) != std::string::npos)
                return {{&block}, TransclusionKind::BlockRef};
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
