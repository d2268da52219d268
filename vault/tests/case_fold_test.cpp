// The search and mention pre-filters rest on facts about Unicode lower-casing;
// these tests check them against ICU over every code point.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include "byte_finder.hpp"
#include "case_fold.hpp"
#include "ombrix/core/unicode.hpp"

namespace case_fold_test {

using namespace ombrix::vault::detail;
namespace core = ombrix::core;

namespace {

std::string utf8(char32_t cp) {
    std::string s;
    core::append_utf8(s, cp);
    return s;
}

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        auto cp = core::decode_utf8(s, i);
        if (!cp) break;
        out.push_back(*cp);
    }
    return out;
}

}  // namespace

TEST(CaseFoldTest, LoweringFactsHoldForEveryCodePoint) {
    std::vector<char32_t> ascii_from_non_ascii;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        // Only characters with some case mapping can change; skip the rest
        // after checking that they really do not.
        const std::string one = utf8(cp);
        const bool self = lowers_to_itself(cp);
        if (is_caseless(cp)) {
            ASSERT_TRUE(self) << std::hex << static_cast<uint32_t>(cp);
        }
        if (self && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CHANGES_WHEN_LOWERCASED)) {
            FAIL() << "simple mapping is itself but the full one is not: " << std::hex
                   << static_cast<uint32_t>(cp);
        }
        if (self) continue;
        const std::string lowered = core::to_lower(one);
        for (char32_t d : decode(lowered)) {
            if (d == cp) continue;
            if (d < 0x80) {
                if (cp >= 0x80) ascii_from_non_ascii.push_back(cp);
                ASSERT_FALSE(is_caseless(d)) << std::hex << static_cast<uint32_t>(cp);
                continue;
            }
            // Lower-casing never produces a caseless character from another one.
            ASSERT_FALSE(is_caseless(d))
                << std::hex << static_cast<uint32_t>(cp) << " -> " << static_cast<uint32_t>(d);
        }
    }
    EXPECT_EQ(ascii_from_non_ascii, (std::vector<char32_t>{0x130, 0x212A}));
}

TEST(CaseFoldTest, LowerForMatchEqualsFullLowerCasing) {
    const char* texts[] = {
        "",         "plain",         "MiXeD Case",  "知识库 ABC",     "ÉCOLE",
        "ΟΔΟΣ ΚΑΙ", "\u0130stanbul", "\u212Aelvin", "straße STRASSE", "日本語のテキスト"};
    for (const char* t : texts) {
        std::string buf;
        EXPECT_EQ(std::string(lower_for_match(t, buf)), core::to_lower(t)) << t;
    }
}

TEST(ByteFinderTest, FindsFoldedAndExactPatternsAtEveryOffset) {
    // Long enough for the vector loops and their tails.
    for (size_t prefix = 0; prefix < 70; ++prefix) {
        std::string text(prefix, 'x');
        text += "NeEdLe";
        text += std::string(prefix % 7, 'y');
        auto folded = ByteFinder::ascii_fold("needle").find(text);
        ASSERT_TRUE(folded) << prefix;
        EXPECT_EQ(folded->pos, prefix);
        EXPECT_FALSE(ByteFinder::exact("needle").find(text)) << prefix;
        EXPECT_EQ(ByteFinder::exact("NeEdLe").find(text)->pos, prefix);
        // '@' | 0x20 is '`': a folded pattern still matches letters only.
        EXPECT_FALSE(ByteFinder::ascii_fold("`eedle").find(text)) << prefix;
    }
}

TEST(ByteFinderTest, ResumesAndReportsWatchedCharacters) {
    std::string text = std::string(40, '.') + "ab" + std::string(40, '.') + "\u212A" + "ab";
    auto finder = ByteFinder::ascii_fold("ab");
    EXPECT_EQ(finder.find(text)->pos, 40u);
    EXPECT_EQ(finder.find(text, 41)->pos, 85u);
    finder.set_watch_special(true);
    auto hit = finder.find(text, 41);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->special);
    EXPECT_EQ(hit->pos, 82u);
    // A text shorter than the pattern can still hold a watched character.
    auto lone = ByteFinder::ascii_fold("kilo");
    lone.set_watch_special(true);
    ASSERT_TRUE(lone.find("\u0130"));
    EXPECT_FALSE(ByteFinder::ascii_fold("kilo").find("\u0130"));
    EXPECT_FALSE(finder.find(text, text.size() + 1));
}

TEST(CaseFoldTest, AnchorIsTheLongestCaselessOrAsciiRun) {
    auto anchor = anchor_for_lowered("é知识库x");
    EXPECT_EQ(anchor.size(), std::string("知识库x").size());
    EXPECT_TRUE(anchor.contains("abc 知识库X def"));
    EXPECT_TRUE(anchor_for_lowered("ßé").empty());
}
}  // namespace case_fold_test
