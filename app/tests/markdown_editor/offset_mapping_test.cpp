/*
 * Checks how a byte offset, such as a caret, is carried from a text to its changed version when
 * only the two texts are known.
 */
#include <gtest/gtest.h>

#include <string>

#include "markdown_editor/offset_mapping.hpp"

namespace ombrix::app::offset_mapping_test {
namespace {

// Replacing XYZ (bytes 3 to 6) by Q sends offset 5 to 4, the end of Q. Offsets before the change
// stay, and those behind it shift by the difference in length.
TEST(MapOffsetThroughChange, OffsetsFollowTheTextAroundTheChange) {
    struct Case {
        const char* name;
        std::string before, after;
        size_t offset, expected;
    } cases[] = {
        {"insert before moves", "ab cd", "abXX cd", 4, 6},
        {"insert after stays", "ab cd", "ab cdXX", 2, 2},
        {"at the insertion point stays", "ab cd", "abXX cd", 2, 2},
        {"delete before moves back", "abXX cd", "ab cd", 6, 4},
        {"inside a replaced stretch goes to its end", "ab XYZ cd", "ab Q cd", 5, 4},
        {"same text keeps it", "same", "same", 3, 3},
        {"past the end is clamped", "ab", "abc", 9, 2},
        {"an insertion at the caret lands after it", "aaa", "aaaa", 3, 3},
        {"multibyte insert before moves", "中文", "中中文", 6, 9},
        {"a change inside a character", "aéb", "aèb", 3, 3},
        {"emptied text", "abc", "", 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map_offset_through_change(c.before, c.after, c.offset), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ombrix::app::offset_mapping_test
