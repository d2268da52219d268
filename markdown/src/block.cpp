#include "ombrix/markdown/block.hpp"

namespace ombrix::markdown {

Block Block::create(BlockKind kind, std::string text, core::UuidGenerator& ids) {
    Block block;
    block.spans = parse_inlines(text);
    block.text = std::move(text);
    block.kind = std::move(kind);
    block.id = ids.next_bytes();
    return block;
}

}  // namespace ombrix::markdown
