#include "ombrix/markdown/growing_document.hpp"

#include <iterator>
#include <vector>

namespace ombrix::markdown {

namespace {

// Where line `line` (counted from 0, lines ending at "\n") of `text` starts.
size_t line_offset(std::string_view text, size_t line) {
    size_t offset = 0;
    for (size_t k = 0; k < line; ++k) offset = text.find('\n', offset) + 1;
    return offset;
}

// The one empty paragraph the reader gives for a text without blocks.
bool is_filler(const std::vector<Block>& blocks) {
    return blocks.size() == 1 &&
           std::holds_alternative<BlockKind::Paragraph>(blocks[0].kind.value) &&
           blocks[0].text.empty();
}

}  // namespace

void GrowingDocument::update(std::string_view text) {
    if (!text.starts_with(kept_text_)) {
        kept_text_.clear();
        kept_blocks_ = 0;
    }
    const std::string_view tail = text.substr(kept_text_.size());
    std::vector<Block> blocks = parser_.parse(tail);
    tree_.blocks.resize(kept_blocks_);
    if (kept_blocks_ > 0 && is_filler(blocks)) return;

    // Every block but the last two is final: the next read starts at the
    // first line of the last but one.
    size_t final_blocks = blocks.size() > 2 ? blocks.size() - 2 : 0;
    if (final_blocks > 0) {
        const std::vector<size_t> first_lines = parser_.block_first_lines(tail);
        kept_text_.append(tail.substr(0, line_offset(tail, first_lines[final_blocks])));
        kept_blocks_ += final_blocks;
    }
    tree_.blocks.insert(tree_.blocks.end(), std::make_move_iterator(blocks.begin()),
                        std::make_move_iterator(blocks.end()));
}

}  // namespace ombrix::markdown
