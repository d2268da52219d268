/*
 * Checks how tags are counted across a vault's notes and how one tag is renamed in them. Each test
 * writes its notes into a fresh temporary folder before opening the vault, then compares the
 * counts, or the files read back, with exact values. A rename returns the number of notes changed,
 * not of places; the tests back that up with the cache size, a modification time and a second
 * count.
 */
#include <gtest/gtest.h>

#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace tags_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

TEST(TagCountsTest, EmptyVault) {
    TempFolder dir;
    Vault vault = open_vault(dir);
    EXPECT_TRUE(collect_tag_counts(vault).empty());
}

TEST(TagCountsTest, InlineWordsThatAreTags) {
    TempFolder dir;
    // A tag has to open a word, so x#not and (#paren) give nothing, while ##deep loses both marks.
    // Trailing punctuation falls away, #!!! and a lone # leave no name, the ideographic space
    // parts words, and a code fence gives no shelter.
    dir.write("a.md",
              "# Heading\n"
              "#idea, ##deep #a/b x#not (#paren) #\n"
              "#知识 #日本語タグ\u3000#after_ideographic_space\n"
              "```\n#in_code\n```\n"
              "#-dash- #_under_ #!!! #x.\n");
    Vault vault = open_vault(dir);
    auto counts = collect_tag_counts(vault);
    std::vector<TagCount> expected = {
        {"-dash-", 1},     {"_under_", 1}, {"a/b", 1},     {"after_ideographic_space", 1},
        {"deep", 1},       {"idea", 1},    {"in_code", 1}, {"x", 1},
        {"日本語タグ", 1}, {"知识", 1},
    };
    EXPECT_EQ(counts, expected);
}

TEST(TagCountsTest, OncePerNoteAndSortedByCountThenBytes) {
    TempFolder dir;
    // This note names idea four times, twice in each part, yet adds 1 to its count. Idea is
    // another tag because case matters, and '# spaced' loses just the mark, so its name keeps the
    // blank.
    dir.write("a.md", "---\ntags: [idea, '#idea', '# spaced']\n---\n#idea #idea #Idea\n");
    dir.write("b.md", "#idea #zeta\n");
    dir.write("c.md", "#zeta #alpha\n");
    Vault vault = open_vault(dir);
    auto counts = collect_tag_counts(vault);
    std::vector<TagCount> expected = {
        {"idea", 2}, {"zeta", 2}, {" spaced", 1}, {"Idea", 1}, {"alpha", 1},
    };
    EXPECT_EQ(counts, expected);
}

TEST(TagCountsTest, UnreadableNotesAreSkipped) {
    TempFolder dir;
    dir.write("bad.md", std::string("#tag \xff"));
    dir.write("good.md", "#tag");
    Vault vault = open_vault(dir);
    EXPECT_EQ(collect_tag_counts(vault), (std::vector<TagCount>{{"tag", 1}}));
}

TEST(RenameTagTest, NoOpRenamesReadNothing) {
    TempFolder dir;
    dir.write("a.md", "#a\n");
    Vault vault = open_vault(dir);
    // Leading marks and outer blanks are dropped from both names before they are compared, and a
    // name left empty by that gives 0. The empty cache afterwards shows that no note was loaded.
    EXPECT_EQ(rename_tag_across_vault(vault, "a", "a"), 0u);
    EXPECT_EQ(rename_tag_across_vault(vault, "a", "#a"), 0u);
    EXPECT_EQ(rename_tag_across_vault(vault, " # ", "b"), 0u);
    EXPECT_EQ(rename_tag_across_vault(vault, "a", "##"), 0u);
    EXPECT_EQ(vault.cache_size(), 0u);
    EXPECT_EQ(dir.read("a.md"), "#a\n");
}

TEST(RenameTagTest, BodyEdges) {
    TempFolder dir;
    // The old name must open a word and end there, at a slash or at a full stop. Hyphen,
    // underscore and letters carry the name on, so #old-x is a different tag.
    dir.write("a.md", "#old x #old/part y #old. #older #old-x #old_x a#old (#old) #old");
    dir.write("b.md", "x#old only glued\n");
    Vault vault = open_vault(dir);
    auto before = fs::last_write_time(vault.root() / "b.md");
    EXPECT_EQ(rename_tag_across_vault(vault, "#old", "new"), 1u);
    EXPECT_EQ(dir.read("a.md"), "#new x #new/part y #new. #older #old-x #old_x a#old (#old) #new");
    EXPECT_EQ(dir.read("b.md"), "x#old only glued\n");
    EXPECT_EQ(fs::last_write_time(vault.root() / "b.md"), before);
    // The cache holds the new text.
    auto counts = collect_tag_counts(vault);
    // All counts here are 1, so new is in front by byte order, ahead of new/part and old-x.
    EXPECT_EQ(counts.front(), (TagCount{"new", 1}));
}

TEST(RenameTagTest, FrontMatterTagsAreRenamedAndTheHeaderRewritten) {
    TempFolder dir;
    dir.write("a.md", "---\ntags:\n  - old\n  - keep\n---\n\nbody without tag\n");
    dir.write("b.md", "---\ntitle: B\n---\nplain\n");
    Vault vault = open_vault(dir);
    EXPECT_EQ(rename_tag_across_vault(vault, "old", "新"), 1u);
    std::string text = dir.read("a.md");
    EXPECT_NE(text.find("- 新\n"), std::string::npos) << text;
    EXPECT_NE(text.find("- keep\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("old"), std::string::npos) << text;
    // The blank line before the body stays, and no key is added.
    EXPECT_TRUE(text.ends_with("---\n\nbody without tag\n")) << text;
    EXPECT_EQ(text.find("title"), std::string::npos) << text;
    EXPECT_EQ(text.find("aliases"), std::string::npos) << text;
    EXPECT_EQ(dir.read("b.md"), "---\ntitle: B\n---\nplain\n");
    auto counts = collect_tag_counts(vault);
    EXPECT_EQ(counts, (std::vector<TagCount>{{"keep", 1}, {"新", 1}}));
}
}  // namespace tags_test
