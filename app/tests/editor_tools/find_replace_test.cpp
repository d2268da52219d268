/*
 * Checks the helpers behind find and replace: choosing the query, keeping the current match's
 * index valid, the counter text and the replacements. Matches are byte ranges, start and end, that
 * find_occurrences takes from a text. That text may have changed since, so the replace functions
 * must test the ranges against the text they are given.
 */
#include "editor_tools/find_replace.hpp"

#include <gtest/gtest.h>

#include "markdown_editor/text_search.hpp"

namespace ombrix::app::find_replace_test {
namespace {

TEST(FindQuery, SeedsFromAOneLineSelectionOnly) {
    // Blanks at the ends are trimmed, those between words are kept.
    EXPECT_EQ(find_query_from_selection("  word  "), "word");
    EXPECT_EQ(find_query_from_selection("two words"), "two words");
    EXPECT_FALSE(find_query_from_selection("line one\nline two"));
    EXPECT_FALSE(find_query_from_selection("   "));
    EXPECT_FALSE(find_query_from_selection(""));
}

TEST(FindIndex, SyncKeepsOrResetsAndStepWraps) {
    // The third argument forces a return to the first match. Without it the index is kept while it
    // is below the count; 5 of 5 is already outside and becomes 0.
    EXPECT_EQ(synced_match_index(3, 5, false), 3u);
    EXPECT_EQ(synced_match_index(3, 5, true), 0u);
    EXPECT_EQ(synced_match_index(5, 5, false), 0u);
    EXPECT_EQ(synced_match_index(2, 0, false), 0u);

    struct Case {
        size_t index, count;
        FindDirection dir;
        size_t want;
    };
    // Stepping with no matches stays at 0, so the wrap must not divide by the count.
    for (const Case& c : std::vector<Case>{
             {2, 3, FindDirection::Forward, 0},   // last → first
             {0, 3, FindDirection::Backward, 2},  // first → last
             {1, 3, FindDirection::Forward, 2},
             {1, 3, FindDirection::Backward, 0},
             {0, 0, FindDirection::Forward, 0},
         }) {
        EXPECT_EQ(stepped_match_index(c.index, c.count, c.dir), c.want) << c.index;
    }
}

TEST(FindCounter, ReadsIndexOfCount) {
    // The index counts from zero and the text from one, so index 1 reads as 2.
    EXPECT_EQ(find_counter_text(1, 5, true), "2 / 5");
    EXPECT_EQ(find_counter_text(0, 0, true), "0 匹配");
    EXPECT_EQ(find_counter_text(0, 0, false), "0 matches");
    EXPECT_EQ(replaced_all_status(3), "已替换 3 处 *");
}

TEST(ReplaceOne, ReplacesTheCurrentMatchAsTyped) {
    std::string text = "Cat cat CAT";
    auto matches = find_occurrences(text, "cat");
    ASSERT_EQ(matches.size(), 3u);
    // The search ignores case, but the replacement goes in exactly as typed and does not copy the
    // case of the match.
    EXPECT_EQ(replace_one_match(text, matches, 1, "Dog"), "Cat Dog CAT");
    EXPECT_EQ(replace_one_match(text, matches, 9, "x"), "x cat CAT");  // out of range: the first
    EXPECT_EQ(replace_one_match(text, matches, 0, ""), " cat CAT");    // empty deletes
    EXPECT_FALSE(replace_one_match(text, {}, 0, "x"));
    // A stale match past the text's end changes nothing.
    EXPECT_FALSE(replace_one_match("ab", {{1, 5}}, 0, "x"));
    // Nor one that cuts a character.
    EXPECT_FALSE(replace_one_match("é", {{1, 2}}, 0, "x"));
}

TEST(ReplaceAll, ReplacesEveryFittingMatch) {
    std::string text = "a-a-a";
    auto matches = find_occurrences(text, "a");
    EXPECT_EQ(replace_all_matches_in(text, matches, "aa"), "aa-aa-aa");
    // Ignoring case works beyond ASCII, and both ranges cover the two-byte Ü or ü whole.
    EXPECT_EQ(replace_all_matches_in("über Über", find_occurrences("über Über", "ÜBER"), "x"),
              "x x");
    // Ranges that no longer fit or overlap are left alone.
    EXPECT_EQ(replace_all_matches_in("abcdef", {{0, 2}, {1, 3}, {4, 9}}, "X"), "Xcdef");
    EXPECT_EQ(replace_all_matches_in("abc", {}, "X"), "abc");
}

TEST(ClampMatch, LimitsToTextAndCharacterStarts) {
    EXPECT_EQ(clamp_match_to_text("abc", {1, 9}), (FindMatch{1, 3}));
    // "é" takes bytes 0 and 1, so a start of 1 moves back to 0 to keep the character whole.
    EXPECT_EQ(clamp_match_to_text("é!", {1, 2}), (FindMatch{0, 2}));
    // The start is limited to the length, 3, and the end is not allowed before it, which gives an
    // empty range.
    EXPECT_EQ(clamp_match_to_text("abc", {5, 2}), (FindMatch{3, 3}));
}

}  // namespace
}  // namespace ombrix::app::find_replace_test
