#include "ombrix/markdown/growing_document.hpp"

#include <iterator>
#include <vector>

#include "block_lines.hpp"

namespace ombrix::markdown {

using detail::is_filler;
using detail::line_offset;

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
