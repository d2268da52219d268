/*
 * Keeps a linked copy of the blocks of a growing answer where links are found, without searching
 * unchanged blocks again. `linked_` runs parallel to the document's blocks, with an empty entry
 * where block_with_web_links returned none.
 */
#include "ombrix/markdown/streamed_answer.hpp"

#include <algorithm>

#include "ombrix/markdown/web_links.hpp"

namespace ombrix::markdown {

std::optional<Block> block_with_web_links(const Block& block) {
    using K = BlockKind;
    const K& kind = block.kind;
    if (kind.is<K::CodeBlock>() || kind.is<K::MathBlock>() || kind.is<K::Mermaid>() ||
        kind.is<K::Table>() || kind.is<K::Image>() ||
        block.text.find("http") == std::string::npos) {
        return std::nullopt;
    }
    InlineSpans spans = with_web_links(block.spans);
    const bool any = std::any_of(spans.begin(), spans.end(), [](const InlineSpan& s) {
        return s.get_if<InlineSpan::Link>() != nullptr;
    });
    if (!any) return std::nullopt;
    return Block{.text = block.text, .spans = std::move(spans), .kind = block.kind, .id = block.id};
}

void StreamedAnswer::update(std::string_view text) {
    document_.update(text);
    const std::deque<Block>& blocks = document_.blocks();
    // Blocks before the first changed one are the ones searched before.
    linked_.resize(std::min(document_.first_changed_block(), linked_.size()));
    // The document must be updated first, as the cut relies on its first changed block. With 5
    // entries, a first change at 4 and 6 blocks now, blocks 4 and 5 are searched.
    for (size_t i = linked_.size(); i < blocks.size(); ++i) {
        linked_.push_back(block_with_web_links(blocks[i]));
        ++searched_;
    }
}

}  // namespace ombrix::markdown
