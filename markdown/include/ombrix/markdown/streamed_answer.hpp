#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "ombrix/markdown/block.hpp"
#include "ombrix/markdown/streamed_document.hpp"

namespace ombrix::markdown {

// An answer streamed in chunks as a view draws it: the blocks of a
// `StreamedDocument`, with the web links of their running text made link
// spans (`with_web_links`). A block's links are looked for once, when the
// block is read or grows; the blocks the new text leaves alone keep theirs,
// so a frame of a long answer costs its new blocks, not all of them.
//
// Blocks drawn from their text or their payload rather than their spans
// (code, math, Mermaid, tables, images) keep their spans as read.
class StreamedAnswer {
public:
    // Brings the blocks up to `text` (see `StreamedDocument::update`).
    void update(std::string_view text);

    size_t size() const { return document_.blocks().size(); }
    // Block `index` (< size()) as drawn: the document's block, or a copy
    // of it with link spans when its text holds web links.
    const Block& block(size_t index) const {
        const std::optional<Block>& linked = linked_[index];
        return linked ? *linked : document_.blocks()[index];
    }

    const StreamedDocument& document() const { return document_; }

    // How many blocks have been searched for links since this was made
    // (for tests and benchmarks).
    size_t blocks_searched() const { return searched_; }

private:
    StreamedDocument document_;
    // Per block of the document: the block with its links, when it has any.
    // A deque, so that a long answer's growth never moves the blocks kept.
    std::deque<std::optional<Block>> linked_;
    size_t searched_ = 0;
};

// `block` with the web links of its text as link spans; none when it has
// none or is drawn from its text or payload (code, math, Mermaid, tables,
// images).
std::optional<Block> block_with_web_links(const Block& block);

}  // namespace ombrix::markdown
