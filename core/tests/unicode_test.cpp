/*
 * Checks the Unicode text helpers on small inputs with known results: case mapping, trimming,
 * splitting, classification, UTF-8 repair, control character removal and grapheme stepping. The
 * helpers take UTF-8 strings, apart from the classifiers, which take single code points, and
 * positions are byte offsets. Several cases contain invalid bytes, because splitting and trimming
 * must cope with them as well. The two trimming families are kept apart: trim follows Unicode
 * white space, while trim_bytes removes just the bytes it is given.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"

namespace unicode_test {

using namespace ombrix::core;

TEST(UnicodeTest, FullCaseMapping) {
    EXPECT_EQ(to_lower("Hello WORLD"), "hello world");
    EXPECT_EQ(to_lower("ÀÉÎ Straße"), "àéî straße");
    EXPECT_EQ(to_upper("straße"), "STRASSE");  // one letter becomes two
    EXPECT_EQ(to_lower("İ"), "i\xCC\x87");     // dotted capital I grows a combining dot
    EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");       // final sigma
    EXPECT_EQ(to_lower("中文Abc"), "中文abc");
}

TEST(UnicodeTest, TrimUsesUnicodeWhiteSpace) {
    EXPECT_EQ(trim("  a b \t\n"), "a b");
    EXPECT_EQ(trim("\u3000全角\u00A0"), "全角");        // ideographic space and no-break space
    EXPECT_EQ(trim("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");  // a byte-order mark is not white space
}

TEST(UnicodeTest, WhiteSpacePiecesSplitAtUnicodeWhiteSpace) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> pieces;
    };
    // A run of white space acts as one separator and no empty piece is reported, so "\r\n" between
    // two words gives two pieces.
    const Case cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"one", {"one"}},
        {"  a  bc\r\nd ", {"a", "bc", "d"}},
        {"中文字\u3000word\u00A0x", {"中文字", "word", "x"}},
        {"a\u200Bb", {"a\u200Bb"}},           // zero width space joins
        {"x\xFF\xFE y", {"x\xFF\xFE", "y"}},  // invalid bytes stay in their piece
        {"\xE4\xB8 z", {"\xE4\xB8", "z"}},    // truncated sequence at a piece's end
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> got;
        // The views are kept after the callback returns, so they depend on the text in cases
        // staying alive until the comparison.
        for_each_white_space_piece(c.text, [&](std::string_view p) { got.push_back(p); });
        EXPECT_EQ(got, c.pieces) << c.text;
    }
}

TEST(UnicodeTest, ClassifiesCodePoints) {
    EXPECT_TRUE(is_alphanumeric(U'中'));
    EXPECT_TRUE(is_alphanumeric(U'٣'));  // Arabic-Indic digit
    EXPECT_TRUE(is_alphanumeric(U'Ⅻ'));  // letter number
    EXPECT_FALSE(is_alphanumeric(U'-'));
    EXPECT_TRUE(is_white_space(U'\u2003'));
    EXPECT_FALSE(is_white_space(U'\u200B'));  // zero width space is not White_Space
    EXPECT_TRUE(is_wide(U'中'));
    EXPECT_FALSE(is_wide(U'a'));
}

TEST(UnicodeTest, Utf8Validation) {
    EXPECT_TRUE(is_valid_utf8("plain 中文 😀"));
    EXPECT_FALSE(is_valid_utf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(is_valid_utf8("\xE4\xB8"));      // truncated
    // The literals are split because b is a hex digit: written together, \xFFb would be read as a
    // single escape.
    EXPECT_EQ(to_valid_utf8("a\xFF"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
}

// Only the control character itself goes, so an escape sequence loses its ESC byte but leaves
// "[31m" behind. Line feed and tab stay, carriage return does not, and an invalid byte is replaced
// by U+FFFD rather than dropped.
TEST(UnicodeTest, ControlCharactersAreDropped) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"\x1b[31mred\x1b[0m", "[31mred[0m"},
        {"bell\a nul", "bell nul"},
        {std::string("a\0b", 3), "ab"},
        {"keeps\nlines\tand tabs", "keeps\nlines\tand tabs"},
        {"cr\r del\x7f c1\xc2\x9b", "cr del c1"},
        {"中文 😀 \xff", "中文 😀 \xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(without_control_characters(c.text), c.expected);
}

TEST(UnicodeTest, GraphemeSteps) {
    // e + combining acute, a flag, an emoji with skin tone, a family ZWJ sequence.
    std::string text = "e\u0301🇨🇳👍🏽👨‍👩‍👧x";
    std::vector<size_t> forward;
    // The loop ends only because each step moves forward. The first step lands on 3: one byte for
    // e and two for the combining accent.
    for (size_t i = 0; i < text.size();) {
        i = next_grapheme_boundary(text, i);
        forward.push_back(i);
    }
    ASSERT_EQ(forward.size(), 5u);
    EXPECT_EQ(forward[0], 3u);
    EXPECT_EQ(forward[4], text.size());
    std::vector<size_t> backward;
    // Walking back must find the same five clusters. The first step moves one byte, over the final
    // x, and the last one reaches 0.
    for (size_t i = text.size(); i > 0;) {
        i = prev_grapheme_boundary(text, i);
        backward.push_back(i);
    }
    ASSERT_EQ(backward.size(), 5u);
    EXPECT_EQ(backward.back(), 0u);
    EXPECT_EQ(backward[0], text.size() - 1);
    // A carriage return and line feed form one cluster, so both directions step over the two bytes
    // between offsets 1 and 3 together.
    EXPECT_EQ(next_grapheme_boundary("a\r\nb", 1), 3u);
    EXPECT_EQ(prev_grapheme_boundary("a\r\nb", 3), 1u);
}

TEST(UnicodeTrimTest, AsciiShortcutAgreesWithTheFullTrim) {
    const std::string_view cases[] = {
        "",      " ",     "\t a \n", "a",      "\u3000a\u3000", " \u00a0x\u2003 ",
        "\xff ", " \xff", "x\r",     "\u0085", "a b",           "\n\u3000\n",
    };
    // Here the expected value is the result of trimming each end separately, so the inputs mix
    // ASCII, wider white space and invalid bytes at either end.
    for (std::string_view text : cases) {
        EXPECT_EQ(ombrix::core::trim(text), ombrix::core::trim_end(ombrix::core::trim_start(text)))
            << text;
    }
    EXPECT_EQ(ombrix::core::trim("\u3000 a \u3000"), "a");
}

TEST(UnicodeTrimTest, TrimBytesTakesOnlyTheGivenBytes) {
    using ombrix::core::kAsciiWhiteSpace;
    using ombrix::core::trim_bytes;
    // The second argument is a set of bytes to remove from both ends; bytes inside the text are
    // kept even when they are in the set.
    EXPECT_EQ(trim_bytes("  a b  ", " "), "a b");
    EXPECT_EQ(trim_bytes("\ta\t", " "), "\ta\t");
    EXPECT_EQ(trim_bytes("   ", " "), "");
    EXPECT_EQ(trim_bytes("", " "), "");
    EXPECT_EQ(trim_bytes("\r\n\v\fctrl-s \t", kAsciiWhiteSpace), "ctrl-s");
    // U+3000 is three bytes in UTF-8, none of them in the ASCII set, so it stays here although
    // trim would remove it.
    EXPECT_EQ(trim_bytes("\u3000x\u3000", kAsciiWhiteSpace), "\u3000x\u3000");
}
}  // namespace unicode_test
