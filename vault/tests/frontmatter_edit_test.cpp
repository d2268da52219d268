/*
 * Checks the in-place edits of a Frontmatter: tags and aliases, free properties, the status steps
 * and the display pairs. Each test edits an object that starts empty and compares title, aliases,
 * tags or extra, or what a getter returns. Two tests also send the edited object through
 * to_yaml_header and back through parse_with_header, which ties the edits to what a note can
 * store.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault::frontmatter_edit_test {
namespace {

using core::YamlValue;
using Strings = std::vector<std::string>;

std::string str(std::string_view s) {
    return std::string(s);
}

TEST(FrontmatterEdit, AddTagTrimsThenDropsHashes) {
    Frontmatter fm;
    fm.add_tag("  #work ");
    fm.add_tag("##q3");
    // A tag that is already present is not added again, while "Work" differs in case and so counts
    // as a new tag.
    fm.add_tag("work");
    fm.add_tag("Work");
    // The trim runs once, before the hashes go, so "# spaced" loses its hash and keeps the blank
    // behind it.
    fm.add_tag("# spaced");
    fm.add_tag("  ");
    fm.add_tag("###");
    // The bytes e3 80 80 are the ideographic space, so the trim covers Unicode blanks as well as
    // ASCII ones.
    fm.add_tag("\xe3\x80\x80标签\xe3\x80\x80");
    EXPECT_EQ(fm.tags, (Strings{"work", "q3", "Work", " spaced", "标签"}));
}

TEST(FrontmatterEdit, RemoveTagAndAliasMatchExactly) {
    Frontmatter fm;
    fm.tags = {"a", "b", "a", " a", "A"};
    // One call takes out both copies of "a"; the padded and the upper-case forms stay.
    fm.remove_tag("a");
    EXPECT_EQ(fm.tags, (Strings{"b", " a", "A"}));
    // Removal does not strip hashes as add_tag does, so "#b" matches nothing.
    fm.remove_tag("#b");
    EXPECT_EQ(fm.tags, (Strings{"b", " a", "A"}));
    fm.aliases = {"x", "y", "x"};
    fm.remove_alias("x");
    EXPECT_EQ(fm.aliases, (Strings{"y"}));
    fm.remove_alias("missing");
    EXPECT_EQ(fm.aliases, (Strings{"y"}));
}

TEST(FrontmatterEdit, AddAliasTrimsAndKeepsHashes) {
    Frontmatter fm;
    fm.add_alias("  Other name ");
    fm.add_alias("Other name");
    fm.add_alias("#hash");
    fm.add_alias(" ");
    EXPECT_EQ(fm.aliases, (Strings{"Other name", "#hash"}));
}

TEST(FrontmatterEdit, SetExtraPropSpecialKeys) {
    Frontmatter fm;
    // The key is trimmed and matched without regard to case. The value is split at commas and each
    // piece tidied like a tag: " #b" becomes "b", the blank piece is skipped and the second "a" is
    // dropped.
    fm.set_extra_prop("  Tags ", "a, #b, ,a");
    EXPECT_EQ(fm.tags, (Strings{"a", "b"}));
    // Setting a list key adds to the list and does not replace it.
    fm.set_extra_prop("TAG", "c");
    EXPECT_EQ(fm.tags, (Strings{"a", "b", "c"}));
    fm.set_extra_prop("Alias", " x , y,x");
    fm.set_extra_prop("aliases", "z");
    EXPECT_EQ(fm.aliases, (Strings{"x", "y", "z"}));
    fm.set_extra_prop("TiTlE", "  My title ");
    EXPECT_EQ(fm.title, "My title");
    // A blank title clears the field; it does not leave an empty string there.
    fm.set_extra_prop("title", "   ");
    EXPECT_EQ(fm.title, std::nullopt);
    EXPECT_TRUE(fm.extra.empty());
}

TEST(FrontmatterEdit, SetExtraPropStoresTrimmedStrings) {
    Frontmatter fm;
    fm.set_extra_prop("Priority", " 2 ");
    // Typed text is not resolved to a YAML type, so this stays the string "true" and does not
    // become a boolean.
    fm.set_extra_prop("done", "true");
    fm.set_extra_prop(" ", "ignored");
    fm.set_extra_prop("", "ignored");
    fm.set_extra_prop("名称", " 值 ");
    std::vector<std::pair<std::string, YamlValue>> expected = {
        {"Priority", str("2")}, {"done", str("true")}, {"名称", str("值")}};
    EXPECT_EQ(fm.extra, expected);

    // Replacing keeps the key's place; a key of other case is another key.
    fm.set_extra_prop("Priority", "3");
    fm.set_extra_prop("priority", "4");
    expected = {
        {"Priority", str("3")}, {"done", str("true")}, {"名称", str("值")}, {"priority", str("4")}};
    EXPECT_EQ(fm.extra, expected);

    // Written back, the string "2" stays a string.
    fm.set_extra_prop("Priority", "2");
    std::optional<std::string> header = fm.to_yaml_header();
    ASSERT_TRUE(header);
    ParsedNote back = Frontmatter::parse_with_header(*header);
    // Types count here: a plain 2 or true in the header would be read back as an integer or a
    // boolean and differ from the stored string.
    EXPECT_EQ(back.frontmatter, fm);
}

TEST(FrontmatterEdit, InvalidUtf8IsRepairedSoTheHeaderStaysWritable) {
    Frontmatter fm;
    // The bytes ff and fe never occur in UTF-8, and a header holding such a byte is not recognised
    // on reading, so the edits must replace them before they are stored.
    fm.set_extra_prop("note", "bad \xff byte");
    fm.add_tag("t\xfe");
    auto header = fm.to_yaml_header();
    ASSERT_TRUE(header);
    EXPECT_TRUE(Frontmatter::parse_with_header(*header).header);
}

TEST(FrontmatterEdit, RemoveExtraPropIsExact) {
    Frontmatter fm;
    fm.set_extra_prop("status", "todo");
    fm.set_extra_prop("Status", "x");
    fm.remove_extra_prop("STATUS");
    EXPECT_EQ(fm.extra.size(), 2u);
    fm.remove_extra_prop("status");
    ASSERT_EQ(fm.extra.size(), 1u);
    EXPECT_EQ(fm.extra[0].first, "Status");
    EXPECT_EQ(fm.find_extra("status"), nullptr);
    ASSERT_NE(fm.find_extra("Status"), nullptr);
}

TEST(FrontmatterEdit, StatusValueOnlyForNonEmptyStrings) {
    Frontmatter fm;
    EXPECT_EQ(fm.status_value(), std::nullopt);
    fm.extra = {{"status", str("  Doing ")}};
    EXPECT_EQ(fm.status_value(), "Doing");
    // Other types are not turned into text: the integer 1 gives no status, just like a blank
    // string.
    for (YamlValue v : {YamlValue(str("   ")), YamlValue(int64_t{1}), YamlValue(true),
                        YamlValue(core::YamlNull{}), YamlValue(core::YamlSequence{str("todo")})}) {
        fm.extra = {{"status", v}};
        EXPECT_EQ(fm.status_value(), std::nullopt);
    }
}

TEST(FrontmatterEdit, CycleStatusSteps) {
    struct Step {
        std::optional<YamlValue> before;
        std::optional<std::string> result;
    };
    const Step steps[] = {
        {std::nullopt, "todo"},
        {YamlValue(str("")), "todo"},
        {YamlValue(int64_t{3}), "todo"},
        {YamlValue(str("blocked")), "todo"},
        {YamlValue(str("TODO")), "doing"},
        {YamlValue(str(" todo ")), "doing"},
        {YamlValue(str("Doing")), "done"},
        {YamlValue(str("In-Progress")), "done"},
        {YamlValue(str("in_progress")), "done"},
        {YamlValue(str("DONE")), std::nullopt},
    };
    for (const auto& step : steps) {
        Frontmatter fm;
        // Neighbours on both sides make the place visible: a replaced status stays at index 1,
        // between them, while a new one lands at index 2.
        fm.extra.emplace_back("first", str("x"));
        if (step.before) fm.extra.emplace_back("status", *step.before);
        fm.extra.emplace_back("last", str("y"));
        auto result = fm.cycle_status();
        EXPECT_EQ(result, step.result);
        if (step.result) {
            ASSERT_NE(fm.find_extra("status"), nullptr);
            EXPECT_EQ(*fm.find_extra("status"), YamlValue(*step.result));
            // An existing status keeps its place; a new one goes last.
            size_t expected_index = step.before ? 1 : 2;
            EXPECT_EQ(fm.extra[expected_index].first, "status");
        } else {
            EXPECT_EQ(fm.find_extra("status"), nullptr);
            EXPECT_EQ(fm.extra.size(), 2u);
        }
    }
}

TEST(FrontmatterEdit, ExtraDisplayPairsSortedByKeyBytes) {
    Frontmatter fm;
    fm.extra = {
        {"alpha", str("text unchanged ")},
        {"Zeta", core::YamlNull{}},
        {"b", true},
        {"c", false},
        {"d", int64_t{-42}},
        {"e", 2.5},
        {"f", 3.0},
        {"g", 1e20},
        {"h", core::YamlSequence{str("a"), int64_t{1}}},
        {"i", core::YamlMapping{{str("k"), str("v")}}},
        {"j", core::make_yaml_tagged("!T", str("x"))},
        {"k", core::YamlTagged{"!t", nullptr}},
        {"中", str("值")},
        {"é", str("accent")},
    };
    // Keys sort by bytes: Z (5a) comes before a (61), and é (c3) before 中 (e4). A plain null shows
    // as "null", but a tag with no value as empty text.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Zeta", "null"},  {"alpha", "text unchanged "},
        {"b", "true"},     {"c", "false"},
        {"d", "-42"},      {"e", "2.5"},
        {"f", "3"},        {"g", "100000000000000000000"},
        {"h", "- a\n- 1"}, {"i", "k: v"},
        {"j", "!T x"},     {"k", ""},
        {"é", "accent"},   {"中", "值"},
    };
    EXPECT_EQ(fm.extra_display_pairs(), expected);
}

}  // namespace
}  // namespace ombrix::vault::frontmatter_edit_test
