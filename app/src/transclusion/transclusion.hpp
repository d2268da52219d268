#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/markdown/block.hpp"

namespace ombrix::app {

// How an embedded note was cut.
enum class TransclusionKind : uint8_t { BlockRef = 0, Section = 1, WholeNote = 2 };

// The blocks an embed `![[note#fragment]]` shows: the block holding a "^id"
// fragment as a word of its own (when the id stands alone on a line after a
// block, that block), the section under a heading named by the fragment
// (ASCII case ignored), or the whole note.
std::pair<std::vector<const markdown::Block*>, TransclusionKind> extract_transcluded_blocks(
    std::span<const markdown::Block> blocks, std::optional<std::string_view> fragment);

}  // namespace ombrix::app
