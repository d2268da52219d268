/*
 * Pins down how WikiLink::extract_all cuts links of the form [[target#heading|alias]] out of a
 * text. Most rules are rows of one table, which a single loop compares field by field; two further
 * tests cover the raw text of a padded link and a long input. The scan knows no Markdown, so links
 * in code spans and fences count as well.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ombrix/graph/wiki_link.hpp"

namespace wiki_link_test {

using ombrix::graph::WikiLink;

namespace {

struct ExpectedLink {
    // Trimmed at both ends, Unicode white space included, but kept as written inside. A link whose
    // target is empty after trimming, such as "[[ #x | y ]]", is not reported at all.
    std::string target;
    // Runs from the opening brackets, or the bang of an embed, to the first "]]" after them:
    // "[[a]]]" gives "[[a]]", and "[[a [[b]] c]]" ends after "b".
    std::string raw;
    // Taken from the first hash left of the bar, so "[[a|b#c]]" has none and "[[a#b#c]]" has
    // "b#c". Missing and empty differ: "[[Note#]]" gives an empty string.
    std::optional<std::string> heading;
    // All that follows the first bar. A backslash right before that bar, as table cells need,
    // belongs to neither part: "[[Note\|shown]]" gives "Note" and "shown".
    std::optional<std::string> alias;
    // Set only when the bang touches the brackets. The default lets rows for plain links leave it
    // out.
    bool embed = false;
};

struct Case {
    const char* name;
    std::string text;
    // In text order, with repeated targets kept.
    std::vector<ExpectedLink> links;
};

using std::nullopt;

// Built on the first call and shared by reference afterwards.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"plain", "see [[Note]] here", {{"Note", "[[Note]]", nullopt, nullopt, false}}},
        {"empty text", "", {}},
        {"no links", "just [text] and [link](x) and ]] and [[", {}},
        {"empty targets give nothing and the scan resumes",
         "[[]] [[   ]] [[#Intro]] [[|shown]] [[ #x | y ]] [[ok]]",
         {{"ok", "[[ok]]", nullopt, nullopt, false}}},
        {"empty heading is present", "[[Note#]]", {{"Note", "[[Note#]]", "", nullopt, false}}},
        {"empty alias is present", "[[Note|]]", {{"Note", "[[Note|]]", nullopt, "", false}}},
        {"all parts trimmed, raw untrimmed",
         "[[ Daily Log # Plans | today ]]",
         {{"Daily Log", "[[ Daily Log # Plans | today ]]", "Plans", "today", false}}},
        {"hash after bar belongs to the alias", "[[a|b#c]]", {{"a", "[[a|b#c]]", nullopt, "b#c"}}},
        {"second hash stays in the heading", "[[a#b#c]]", {{"a", "[[a#b#c]]", "b#c", nullopt}}},
        {"second bar stays in the alias", "[[a|b|c]]", {{"a", "[[a|b|c]]", nullopt, "b|c"}}},
        {"bar escaped in a table cell",
         "| [[Note\\|shown]] | [[Note#Part\\|x]] |",
         {{"Note", "[[Note\\|shown]]", nullopt, "shown"},
          {"Note", "[[Note#Part\\|x]]", "Part", "x"}}},
        {"a backslash without a bar stays", "[[a\\b]]", {{"a\\b", "[[a\\b]]", nullopt, nullopt}}},
        {"embed",
         "![[diagram.png]]",
         {{"diagram.png", "![[diagram.png]]", nullopt, nullopt, true}}},
        {"double bang embeds from the second",
         "!![[x]]",
         {{"x", "![[x]]", nullopt, nullopt, true}}},
        {"bang apart from brackets is no embed",
         "! [[x]]",
         {{"x", "[[x]]", nullopt, nullopt, false}}},
        {"brackets do not nest", "[[a [[b]] c]]", {{"a [[b", "[[a [[b]]", nullopt, nullopt}}},
        {"triple opening", "[[[x]]", {{"[x", "[[[x]]", nullopt, nullopt}}},
        {"triple closing", "[[a]]]", {{"a", "[[a]]", nullopt, nullopt}}},
        {"unclosed", "[[x", {}},
        {"unclosed embed", "![[x", {}},
        {"unclosed after a link", "[[a]] then [[b", {{"a", "[[a]]", nullopt, nullopt}}},
        {"repeated target kept twice",
         "[[B]] and [[B|bee]]",
         {{"B", "[[B]]", nullopt, nullopt}, {"B", "[[B|bee]]", nullopt, "bee"}}},
        {"inside inline code and fences",
         "`[[code]]`\n```\n[[fenced]]\n```\n",
         {{"code", "[[code]]", nullopt, nullopt}, {"fenced", "[[fenced]]", nullopt, nullopt}}},
        {"line breaks inside stay in the parts",
         "[[multi\nline#sec\ntion|a\nb]]",
         {{"multi\nline", "[[multi\nline#sec\ntion|a\nb]]", "sec\ntion", "a\nb"}}},
        {"CJK names",
         "读书 [[知识库 笔记#第一章|别名]] 和 ![[图谱]]",
         {{"知识库 笔记", "[[知识库 笔记#第一章|别名]]", "第一章", "别名"},
          {"图谱", "![[图谱]]", nullopt, nullopt, true}}},
        {"unicode white space trimmed",
         "[[\u3000全角\u00a0|\u2003x\u3000]]",
         {{"全角", "[[\u3000全角\u00a0|\u2003x\u3000]]", nullopt, "x"}}},
        {"interior white space kept",
         "[[a\u3000b]]",
         {{"a\u3000b", "[[a\u3000b]]", nullopt, nullopt}}},
        {"links in text order",
         "[[one]]![[two]][[three#h]]",
         {{"one", "[[one]]", nullopt, nullopt},
          {"two", "![[two]]", nullopt, nullopt, true},
          {"three", "[[three#h]]", "h", nullopt}}},
    };
    return table;
}

}  // namespace

TEST(WikiLinkTest, ExtractsTheTableOfCases) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<WikiLink> found = WikiLink::extract_all(c.text);
        // Must stop here on a mismatch, because the loop uses the same index for both lists.
        ASSERT_EQ(found.size(), c.links.size());
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(found[i].target, c.links[i].target);
            EXPECT_EQ(found[i].raw, c.links[i].raw);
            EXPECT_EQ(found[i].heading, c.links[i].heading);
            EXPECT_EQ(found[i].alias, c.links[i].alias);
            EXPECT_EQ(found[i].embed, c.links[i].embed);
        }
    }
}

// The parts are trimmed but raw is not, so the inner spaces must all come back.
TEST(WikiLinkTest, RawTextOfAnUntrimmedLinkIsTheWholeInput) {
    const std::string text = "[[ Daily Log # Plans | today ]]";
    auto links = WikiLink::extract_all(text);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].raw, text);
}

TEST(WikiLinkTest, ManyLinksInALongTextAreAllFound) {
    std::string text;
    // Each round holds one real link between near misses: a single-bracket "[x]" and a stray "! ["
    // that must not join the next round's text.
    for (int i = 0; i < 2000; ++i) text += fmt::format("word [x] ![[n{}]] ! [", i);
    auto links = WikiLink::extract_all(text);
    ASSERT_EQ(links.size(), 2000u);
    EXPECT_EQ(links.front().target, "n0");
    EXPECT_EQ(links.back().target, "n1999");
    EXPECT_TRUE(links.back().embed);
}
}  // namespace wiki_link_test
