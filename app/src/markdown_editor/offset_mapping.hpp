#pragma once

// Carrying a byte offset over a change of the text made elsewhere.

#include <cstddef>
#include <string_view>

namespace ombrix::app {

// Where `offset` of `before` lies in `after`, taking the change between
// them as one replaced stretch (between their common start and common
// end): an offset before it stays, one after it moves by the change's
// length, one inside it goes to the stretch's end in `after`. The result
// is on a character boundary of `after`.
size_t map_offset_through_change(std::string_view before, std::string_view after, size_t offset);

}  // namespace ombrix::app
