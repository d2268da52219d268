/*
 * Finds the common start and end of two texts byte by byte and places an offset by its position
 * relative to the stretch between them.
 */
#include "markdown_editor/offset_mapping.hpp"

#include <algorithm>

#include "markdown_editor/text_boundaries.hpp"

namespace ombrix::app {

size_t map_offset_through_change(std::string_view before, std::string_view after, size_t offset) {
    offset = std::min(offset, before.size());
    const size_t limit = std::min(before.size(), after.size());
    size_t prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    // Bounding the suffix by what the prefix left keeps the two from overlapping: from "aa" to
    // "aaa" the prefix is 2 and the suffix 0.
    while (suffix < limit - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    size_t moved = 0;
    if (offset <= prefix) {
        moved = offset;
    } else if (offset >= before.size() - suffix) {
        moved = after.size() - (before.size() - offset);
    } else {
        moved = after.size() - suffix;
    }
    // The byte comparison may stop inside a multi-byte character, hence the snap.
    return snap_offset(after, moved);
}

}  // namespace ombrix::app
