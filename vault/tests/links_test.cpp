#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ombrix/vault/links.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> texts(const std::vector<VaultTaskItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(fmt::format("{}:{}:{}", i.title, i.line, i.text));
    return out;
}

}  // namespace

TEST(BacklinksTest, LinkFormsThatCount) {
    TempFolder dir;
    dir.write("Note.md", "[[Note]] self link is skipped\n");
    dir.write("a.md",
              "[[Note]]\n"                        // 1
              "x [[note|shown]]\n"                // 2
              "[[Note#Part]] and [[Note]]\n"      // 3: one item per line
              "![[Note]]\n"                       // 4
              "[[dir/Note]]\n"                    // 5
              "[[ Note | alias ]]\n"              // 6
              "[[Notes]] [[Other]]\n"             // 7
              "[[Note\n"                          // 8: no closing brackets
              "```\n[[Note]] in code\n```\n"      // 9-11
              "~~~\n[[Note]] in tildes\n~~~\n");  // 12-14
    Vault vault = open_vault(dir);
    auto lines = find_backlink_mentions(vault, "  Note ");
    EXPECT_EQ(texts(lines),
              (std::vector<std::string>{"a:1:[[Note]]", "a:2:x [[note|shown]]",
                                        "a:3:[[Note#Part]] and [[Note]]", "a:4:![[Note]]",
                                        "a:5:[[dir/Note]]", "a:6:[[ Note | alias ]]"}));
    EXPECT_TRUE(find_backlink_mentions(vault, "  ").empty());
}

TEST(BacklinksTest, SelfSkipIgnoresAsciiCaseAndFrontMatterIsSkipped) {
    TempFolder dir;
    dir.write("NOTE.md", "[[note]]\n");
    dir.write("b.md", "---\nlink: \"[[note]]\"\n---\nbody [[note]]\n");
    dir.write("c.md", "---\n[[note]] never closed\n");
    Vault vault = open_vault(dir);
    EXPECT_EQ(texts(find_backlink_mentions(vault, "note")),
              (std::vector<std::string>{"b:4:body [[note]]"}));
}

TEST(BacklinksTest, CapAndCut) {
    TempFolder dir;
    std::string many;
    for (int i = 0; i < 60; ++i)
        many += fmt::format("{} [[Target]] {}\n", i, std::string(120, 'x'));
    dir.write("a.md", many);
    Vault vault = open_vault(dir);
    auto lines = find_backlink_mentions(vault, "Target");
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[49].line, 50u);
    EXPECT_EQ(lines[0].text.size(), 100u);
    // Chinese titles compare byte for byte.
    dir.write("知识.md", "x");
    dir.write("b.md", "见 [[知识]]\n");
    Vault second = open_vault(dir);
    EXPECT_EQ(texts(find_backlink_mentions(second, "知识")),
              (std::vector<std::string>{"b:1:见 [[知识]]"}));
}

TEST(UnlinkedSpanTest, Table) {
    using Span = std::optional<std::pair<size_t, size_t>>;
    struct Case {
        const char* line;
        const char* title;
        Span expected;
    };
    const Case cases[] = {
        {"I like delta and `Delta` and [[Delta]]", "Delta", Span({7, 12})},
        {"[[Delta]] `Delta` [[Other|Delta]]", "Delta", std::nullopt},
        {"Deltas are many", "Delta", std::nullopt},
        {"_Delta", "Delta", std::nullopt},
        {"x-Delta.", "Delta", Span({2, 7})},
        {"Delta", "Delta", Span({0, 5})},
        {"D", "D", std::nullopt},
        {"今天学习知识库", "知识", Span({12, 18})},
        {"ÉCOLE today", "école", Span({0, 6})},
        // A title ending in a non-word character may touch a word after it.
        {"see C++x", "C++", Span({4, 7})},
        // Inside inline code a "[[" still opens a link that "]]" closes.
        {"`a [[b]] c` Delta", "Delta", Span({12, 17})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_unlinked_span_in_line(c.line, c.title), c.expected)
            << "«" << c.line << "» «" << c.title << "»";
    }
}

TEST(UnlinkedMentionsTest, BodyLinesOutsideBacktickFences) {
    TempFolder dir;
    dir.write("Delta.md", "Delta talks about itself\n");
    dir.write("a.md",
              "---\ntags: [x]\n---\n"
              "first mention of delta\n"        // body line 1
              "```\nDelta in code\n```\n"       // 2-4
              "~~~\nDelta after tildes\n~~~\n"  // 5-7
              "[[Delta]] only\n");              // 8
    Vault vault = open_vault(dir);
    auto items = find_unlinked_mentions(vault, " Delta ");
    EXPECT_EQ(texts(items),
              (std::vector<std::string>{"a:1:first mention of delta", "a:6:Delta after tildes"}));
    EXPECT_TRUE(find_unlinked_mentions(vault, "D").empty());
}

TEST(UnlinkedMentionsTest, CapAndCut) {
    TempFolder dir;
    std::string many;
    for (int i = 0; i < 25; ++i) many += fmt::format("Gamma {}\n", std::string(100, 'y'));
    dir.write("a.md", many);
    Vault vault = open_vault(dir);
    auto items = find_unlinked_mentions(vault, "gamma");
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items[0].text.size(), 72u);
}

TEST(LinkMentionTest, LinksTheFirstMentionKeepingItsCase) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "I like delta and `Delta` and [[Delta]]\nDelta again\n");
    Vault vault = open_vault(dir);
    auto done = link_mention_in_note(vault, note, "Delta");
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(*done);
    EXPECT_EQ(dir.read("a.md"), "I like [[Delta|delta]] and `Delta` and [[Delta]]\nDelta again\n");
    EXPECT_TRUE(link_mention_in_note(vault, note, "Delta").value());
    EXPECT_EQ(dir.read("a.md"),
              "I like [[Delta|delta]] and `Delta` and [[Delta]]\n[[Delta]] again\n");
    EXPECT_FALSE(link_mention_in_note(vault, note, "Delta").value());
    EXPECT_FALSE(link_mention_in_note(vault, note, "D").value());
}

TEST(LinkMentionTest, SkipsFencesAndKeepsTheHeader) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "---\ntitle: A\n---\n\n```\nOmega\n```\nOmega\n");
    Vault vault = open_vault(dir);
    EXPECT_TRUE(link_mention_in_note(vault, note, "Omega").value());
    // The header is written as parsed; the blank line after it is dropped.
    std::string text = dir.read("a.md");
    EXPECT_TRUE(text.ends_with("```\nOmega\n```\n[[Omega]]\n")) << text;
    EXPECT_TRUE(text.starts_with("---\n")) << text;
}

TEST(LinkMentionTest, ReadErrorPassesUp) {
    TempFolder dir;
    Vault vault = open_vault(dir);
    auto result = link_mention_in_note(vault, vault.root() / "gone.md", "Delta");
    EXPECT_FALSE(result.has_value());
}

TEST(RenameLinksTest, RewritesMatchingTargetsOnly) {
    TempFolder dir;
    dir.write("a.md", "[[Old]] ![[old]] [[old|shown]] [[Old#Intro]] [[dir/old]] [[Other]]\n");
    dir.write("b.md", "no links here\n");
    dir.write("c.md", "[[ other ]] [[other |x]]\n");
    dir.write("d.md", "[[unclosed and [[Old]]\n");
    Vault vault = open_vault(dir);
    auto before_b = fs::last_write_time(vault.root() / "b.md");
    EXPECT_EQ(update_wikilinks_on_rename(vault, "Old", "New"), 2u);
    EXPECT_EQ(dir.read("a.md"),
              "[[New]] ![[New]] [[New|shown]] [[Old#Intro]] [[dir/old]] [[Other]]\n");
    EXPECT_EQ(dir.read("b.md"), "no links here\n");
    EXPECT_EQ(fs::last_write_time(vault.root() / "b.md"), before_b);
    // White space around any target is written trimmed.
    EXPECT_EQ(dir.read("c.md"), "[[other]] [[other|x]]\n");
    // "[[unclosed and [[Old]]" is one link body up to the first "]]".
    EXPECT_EQ(dir.read("d.md"), "[[unclosed and [[Old]]\n");
    // Nothing left to change: nothing written.
    EXPECT_EQ(update_wikilinks_on_rename(vault, "Old", "New"), 0u);
    EXPECT_EQ(update_wikilinks_on_rename(vault, "", "New"), 0u);
    EXPECT_EQ(update_wikilinks_on_rename(vault, "New", "New"), 0u);
}

TEST(RenameLinksTest, CaseOnlyRenameOfAMatchingLinkWritesWhenBytesChange) {
    TempFolder dir;
    dir.write("a.md", "[[old]]\n");
    dir.write("b.md", "[[Old]]\n");
    Vault vault = open_vault(dir);
    // "old" -> "Old": a.md changes, b.md already reads "[[Old]]".
    EXPECT_EQ(update_wikilinks_on_rename(vault, "old", "Old"), 1u);
    EXPECT_EQ(dir.read("a.md"), "[[Old]]\n");
}
