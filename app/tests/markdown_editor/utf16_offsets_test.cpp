/*
 * Compares the direct UTF-8 to UTF-16 offset conversions with the character-by-character ones, in
 * both directions, over a long random mix of one- to four-byte characters.
 */
#include "markdown_editor/utf16_offsets.hpp"

#include <gtest/gtest.h>

#include <random>

#include "markdown_editor/text_boundaries.hpp"

namespace ombrix::app::utf16_offsets_test {
namespace {

TEST(Utf16Offsets, AgreeWithTheCharacterWalkOnLongTexts) {
    const std::vector<std::string> pieces = {"a", "é", "中", "👍🏽", "\n", "abc ", "𠀀"};
    std::mt19937 rng(3);
    std::string text;
    while (text.size() < 5000) text += pieces[rng() % pieces.size()];
    const size_t units = offset_to_utf16(text, text.size());
    // Steps through every byte, so offsets inside a character are compared as well, and two past
    // the end.
    for (size_t offset = 0; offset <= text.size() + 2; ++offset) {
        ASSERT_EQ(utf16_units_before(text, offset), offset_to_utf16(text, offset)) << offset;
    }
    for (size_t u = 0; u <= units + 2; ++u) {
        ASSERT_EQ(byte_offset_at_utf16(text, u), offset_from_utf16(text, u)) << u;
    }
    EXPECT_EQ(byte_offset_at_utf16("", 3), 0u);
    // Inside a surrogate pair: after the character.
    EXPECT_EQ(byte_offset_at_utf16("a👍b", 2), 5u);
}

}  // namespace
}  // namespace ombrix::app::utf16_offsets_test
