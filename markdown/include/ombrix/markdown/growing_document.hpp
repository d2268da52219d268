#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/markdown/markdown_parser.hpp"

namespace ombrix::markdown {

// A document whose text grows at its end while it is shown (an answer
// streamed in chunks). Each update parses only the text from the last
// block boundary that later text can no longer move; the blocks before it
// are kept as parsed, ids included.
//
// Why a boundary is safe: the reader decides where a block ends from the
// lines after it, and only the last line of a growing text is unfinished.
// That line can change the last block and whether the block before it
// ended, never anything earlier; so every block but the last two is final.
// The blocks come out exactly as `DocumentTree::from_markdown` of the whole
// text gives them (ids aside).
class GrowingDocument {
public:
    // Brings the blocks up to `text`. When `text` starts with the text kept
    // so far, only the rest from the boundary is read again; any other text
    // (an edited or replaced row) is read whole.
    void update(std::string_view text);

    // The blocks of the text of the last update; none before the first.
    const DocumentTree& tree() const { return tree_; }

    // Bytes of the text kept as final blocks (for tests and benchmarks).
    size_t kept_bytes() const { return kept_text_.size(); }

private:
    MarkdownParser parser_;
    DocumentTree tree_;
    // The text of the final blocks, up to the boundary; blocks[0, kept_blocks_)
    // come from it.
    std::string kept_text_;
    size_t kept_blocks_ = 0;
};

}  // namespace ombrix::markdown
