#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/markdown/markdown_parser.hpp"

namespace ombrix::markdown {

// A document whose text grows at its end while it is shown (an answer
// streamed in chunks). Each update reads only what the new text can still
// change; the blocks before it are kept as parsed, ids included, and a huge
// last block grows in place (below). The agent panel keeps one per answer.
//
// Why a boundary is safe: the reader decides where a block ends from the
// lines after it, and only the last line of a growing text is unfinished.
// That line can change the last block and whether the block before it
// ended, never anything earlier; so every block but the last two is final
// (and the last but one too when it is a fenced block: its closing line
// ended it).
//
// A last block that only grows (a code fence not closed yet, a paragraph
// past its first line) is extended instead: its text takes the new lines
// and its inline spans are scanned on from the first place the new text
// changes, so one huge block streamed in chunks costs about its chunks.
// When a finished line ends it, it becomes final where it stands.
//
// The blocks come out exactly as `DocumentTree::from_markdown` of the whole
// text gives them (ids aside).
class StreamedDocument {
public:
    StreamedDocument();
    ~StreamedDocument();
    StreamedDocument(StreamedDocument&&) noexcept;
    StreamedDocument& operator=(StreamedDocument&&) noexcept;

    // Brings the blocks up to `text`. When `text` continues the text of the
    // last update, only what the new part can change is read again; any
    // other text (an edited or replaced row) is read whole.
    void update(std::string_view text);

    // The blocks of the text of the last update; none before the first. A
    // deque, so that a long answer's growth never moves the blocks kept.
    const std::deque<Block>& blocks() const { return blocks_; }

    // Blocks before this index are the ones of the update before, as they
    // were; the rest were read again or grew.
    size_t first_changed_block() const { return first_changed_; }

    // Bytes of the text kept as final blocks (for tests and benchmarks).
    size_t kept_bytes() const { return kept_bytes_; }
    // Whether the last update extended the last block in place.
    bool extended_last_block() const { return extended_; }

private:
    struct OpenBlock;
    // What new text did to the open block: it grew (or waits for its
    // closing line to end), it ended and is final with all before it, or a
    // line ended it that may still change (then the text is read again).
    enum class Growth { Grew, Finished, Ended };

    void read_from_boundary(std::string_view text);
    Growth extend_open_block(std::string_view text);
    void find_open_block(std::string_view tail, size_t last_first_line);

    MarkdownParser parser_;
    std::deque<Block> blocks_;
    // The text of the last update; [0, kept_bytes_) holds the final blocks,
    // blocks[0, kept_blocks_) come from it.
    std::string text_;
    size_t kept_bytes_ = 0;
    size_t kept_blocks_ = 0;
    size_t first_changed_ = 0;
    bool extended_ = false;
    // The last block while it can only grow.
    std::unique_ptr<OpenBlock> open_;
};

}  // namespace ombrix::markdown
