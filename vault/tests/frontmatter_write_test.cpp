/*
 * Pins down the exact text to_yaml_header writes for front matter built in code. The fixed keys
 * come first, title, aliases and tags, even where they are empty, and the extra properties follow.
 * Text is quoted only where plain text would be read as something else. The later tests close the
 * circle with parse_with_header, including values that look like the closing line of the header.
 */
#include <gtest/gtest.h>

#include <string>

#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault::frontmatter_write_test {
namespace {

using core::YamlValue;

// Makes a real std::string for the YAML values. A bare literal turns into a const char*, which C++
// can also convert to bool.
std::string str(std::string_view s) {
    return std::string(s);
}

// The empty alias list is written as [] here, since this writer starts from values alone.
// rewrite_header, which starts from existing text, adds no empty keys.
TEST(FrontmatterWrite, PlanExampleByteForByte) {
    Frontmatter fm;
    fm.title = "Plan";
    fm.tags = {"work", "q3"};
    fm.extra.emplace_back("status", str("todo"));
    EXPECT_EQ(fm.to_yaml_header(),
              "---\n"
              "title: Plan\n"
              "aliases: []\n"
              "tags:\n"
              "- work\n"
              "- q3\n"
              "status: todo\n"
              "---\n");
}

// A title that was never set is written as null. A title set to an empty string is a different
// value and is written as '', as the table below shows.
TEST(FrontmatterWrite, OneTagGivesNullTitleAndEmptyAliases) {
    Frontmatter fm;
    fm.add_tag("x");
    EXPECT_EQ(fm.to_yaml_header(), "---\ntitle: null\naliases: []\ntags:\n- x\n---\n");
}

// With nothing set there is no header at all, not a header of three empty keys.
TEST(FrontmatterWrite, EmptyFrontmatterGivesNoHeader) {
    EXPECT_EQ(Frontmatter{}.to_yaml_header(), std::nullopt);
}

struct WriteCase {
    const char* name;
    Frontmatter fm;
    const char* header;
};

// Even an empty title counts as content: with_title("") still gives a header.
Frontmatter with_title(std::string title) {
    Frontmatter fm;
    fm.title = std::move(title);
    return fm;
}

// Leaves the title unset, so the expected headers for these cases begin with a null title and two
// empty lists.
Frontmatter with_extra(std::string key, YamlValue value) {
    Frontmatter fm;
    fm.extra.emplace_back(std::move(key), std::move(value));
    return fm;
}

// The quoted cases are those where plain text changes its meaning: null and 2024 would lose their
// type, and the colon and space in "Plan: Q3" would start a mapping. For several lines the sign
// after the key records the end of the text: |- means no final line break, | means one. The float
// 2.0 keeps its fraction so that it does not read back as the integer 2.
TEST(FrontmatterWrite, TextIsPlainOnlyWhereItReadsBackAsText) {
    const WriteCase cases[] = {
        {"quoted null title", with_title("null"),
         "---\ntitle: 'null'\naliases: []\ntags: []\n---\n"},
        {"number-like title", with_title("2024"),
         "---\ntitle: '2024'\naliases: []\ntags: []\n---\n"},
        {"colon title", with_title("Plan: Q3"),
         "---\ntitle: 'Plan: Q3'\naliases: []\ntags: []\n---\n"},
        {"Chinese title", with_title("计划 一"),
         "---\ntitle: 计划 一\naliases: []\ntags: []\n---\n"},
        {"multi-line title", with_title("one\ntwo"),
         "---\ntitle: |-\n  one\n  two\naliases: []\ntags: []\n---\n"},
        {"empty title", with_title(""), "---\ntitle: ''\naliases: []\ntags: []\n---\n"},
        {"last text with a final line break", with_extra("notes", str("a\nb\n")),
         "---\ntitle: null\naliases: []\ntags: []\nnotes: |\n  a\n  b\n---\n"},
        {"extra number", with_extra("priority", int64_t{5}),
         "---\ntitle: null\naliases: []\ntags: []\npriority: 5\n---\n"},
        {"extra float", with_extra("ratio", 2.0),
         "---\ntitle: null\naliases: []\ntags: []\nratio: 2.0\n---\n"},
        {"extra boolean", with_extra("done", true),
         "---\ntitle: null\naliases: []\ntags: []\ndone: true\n---\n"},
        {"extra null", with_extra("empty", core::YamlNull{}),
         "---\ntitle: null\naliases: []\ntags: []\nempty: null\n---\n"},
        {"extra list", with_extra("list", core::YamlSequence{str("a"), int64_t{1}}),
         "---\ntitle: null\naliases: []\ntags: []\nlist:\n- a\n- 1\n---\n"},
        {"extra mapping", with_extra("map", core::YamlMapping{{str("k"), str("v")}}),
         "---\ntitle: null\naliases: []\ntags: []\nmap:\n  k: v\n---\n"},
        {"extra tagged", with_extra("thing", core::make_yaml_tagged("!Thing", str("x"))),
         "---\ntitle: null\naliases: []\ntags: []\nthing: !Thing x\n---\n"},
        {"extra key needing quotes", with_extra("a: b", str("v")),
         "---\ntitle: null\naliases: []\ntags: []\n'a: b': v\n---\n"},
        {"extra key looking like dashes", with_extra("---", str("v")),
         "---\ntitle: null\naliases: []\ntags: []\n'---': v\n---\n"},
    };
    for (const auto& c : cases) {
        // The case name is printed with a failure, since one loop covers the whole table.
        EXPECT_EQ(c.fm.to_yaml_header(), std::optional<std::string>(c.header)) << c.name;
    }
}

// The tagged value has a null pointer where its inner value belongs, so there is nothing to write
// for it. The writer gives up on the whole header instead of leaving the key out, and returns the
// same nullopt as for empty front matter.
TEST(FrontmatterWrite, UnwritableFrontmatterGivesNoHeader) {
    Frontmatter fm = with_extra("bad", YamlValue(core::YamlTagged{"!t", nullptr}));
    EXPECT_EQ(fm.to_yaml_header(), std::nullopt);
}

// This holds because the note is already in the writer's own layout: the fixed keys in order, the
// empty alias list present and the list items not indented. Other layouts keep their values but
// not their bytes.
TEST(FrontmatterWrite, HeaderAndBodyJoinBackIntoTheNote) {
    std::string note =
        "---\ntitle: Plan\naliases: []\ntags:\n- work\nstatus: todo\n---\n# Plan\n\nText\n";
    ParsedNote parsed = Frontmatter::parse_with_header(note);
    auto header = parsed.frontmatter.to_yaml_header();
    ASSERT_TRUE(header);
    EXPECT_EQ(*header + std::string(parsed.body), note);
}

// Puts three dashes in each kind of place: the title, a tag, a line within an alias, a key, a
// value of several lines and a nested list. A line of the YAML that began with them could end the
// header too early and push the rest into the body.
TEST(FrontmatterWrite, ClosingLineNeverAppearsInsideTheWrittenYaml) {
    Frontmatter fm;
    fm.title = "---";
    fm.tags = {"---", "--- x"};
    fm.aliases = {"a\n---\nb"};
    fm.extra.emplace_back("---", str("line\n---\n"));
    fm.extra.emplace_back("k", core::YamlSequence{str("---"), str("x\n---")});
    auto header = fm.to_yaml_header();
    ASSERT_TRUE(header);
    // Cuts off the opening dashes, 3 bytes, and the closing line with the line break before it, 5
    // bytes. From "---\ntitle: x\n---\n" this leaves "\ntitle: x", so the search cannot hit the
    // real closing line.
    std::string_view inner = std::string_view(*header).substr(3, header->size() - 3 - 5);
    EXPECT_EQ(inner.find("\n---"), std::string_view::npos) << *header;
    std::string text = *header + "body";
    ParsedNote back = Frontmatter::parse_with_header(text);
    EXPECT_EQ(back.frontmatter, fm);
    EXPECT_EQ(back.body, "body");
}

}  // namespace
}  // namespace ombrix::vault::frontmatter_write_test
