#include "ombrix/markdown/block.hpp"

namespace ombrix::markdown {

// Out of line: choosing the alternative instantiates the variant's
// converting constructor over all fifteen kinds in every file that makes a
// block.
BlockKind::BlockKind() : value(Paragraph{}) {}

Block Block::create(BlockKind kind, std::string text, core::UuidGenerator& ids) {
    Block block;
    block.spans = parse_inlines(text);
    block.text = std::move(text);
    block.kind = std::move(kind);
    block.id = ids.next_bytes();
    return block;
}

}  // namespace ombrix::markdown
