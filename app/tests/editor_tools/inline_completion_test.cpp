/*
 * Exercises the candidate lists behind inline completion: note names, headings, tags and slash
 * commands are built from plain in-memory data, and the rows' labels and inserted text are
 * compared in order. Smaller tests pin the date token and the wrapping or clamping of the selected
 * row. The last test opens a vault in a temporary folder and watches the build counters of
 * CompletionSources, where a reused list shows as a counter that stands still.
 */
#include "editor_tools/inline_completion.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_tools/completion_sources.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::app::inline_completion_test {
namespace {

std::vector<std::string> labels(const std::vector<InlineCompletionItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.label);
    return out;
}

std::vector<std::string> inserts(const std::vector<InlineCompletionItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.insert);
    return out;
}

TEST(NoteNameItems, ListsStemsInByteOrderWithoutDuplicatesAtMostEight) {
    // Eleven names with one repeat leave ten, so the empty query has to drop two: "gamma" and
    // "zeta" sort last and fall off after eight.
    NoteStems stems = make_note_stems(
        {"beta", "Alpha", "alpha", "Zed", "beta", "gamma", "delta", "eps", "zeta", "Omega", "eta"});
    struct Case {
        std::string typed;
        std::vector<std::string> want;
    };
    std::vector<Case> cases = {
        // Upper case before lower case; "beta" twice gives one row; eight at most.
        {"", {"Alpha", "Omega", "Zed", "alpha", "beta", "delta", "eps", "eta"}},
        {"ALP", {"Alpha", "alpha"}},
        {"ta", {"beta", "delta", "eta", "zeta"}},  // matches inside, not only at the start
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        auto items = note_name_items(stems, c.typed);
        EXPECT_EQ(inserts(items), c.want) << c.typed;
        for (const auto& item : items) EXPECT_EQ(item.label, "[[" + item.insert + "]]");
    }
}

TEST(NoteNameItems, LowerCasesBeyondAscii) {
    // Ü and ü differ in their second UTF-8 byte, so lower-casing that knows ASCII alone would not
    // match "üb" to "Über".
    NoteStems stems = make_note_stems({"Ärger", "Über"});
    EXPECT_EQ(inserts(note_name_items(stems, "üb")), std::vector<std::string>{"Über"});
}

TEST(HeadingItems, SplitsNameAndQueryAndFormsInserts) {
    // Rows keep the order of this list: "Helper" stays ahead of "Help Wanted", though a space
    // sorts before "e". With eleven headings, a bare "#" stops at "h4", the eighth.
    std::vector<std::string> headings = {"Intro", "Helper", "Help Wanted", "Outro", "h1", "h2",
                                         "h3",    "h4",     "h5",          "h6",    "h7"};
    struct Case {
        std::string typed;
        std::vector<std::string> want;
    };
    std::vector<Case> cases = {
        {"Note#he", {"Note#Helper", "Note#Help Wanted"}},
        {" Note # HELP ", {"Note#Helper", "Note#Help Wanted"}},
        {"#", {"#Intro", "#Helper", "#Help Wanted", "#Outro", "#h1", "#h2", "#h3", "#h4"}},
        {"#zzz", {}},
    };
    for (const Case& c : cases) {
        // The text splits at "#" and both halves are trimmed: " Note # HELP " searches for "HELP"
        // and inserts "Note#Helper". Text without a "#" gives no result, hence the assertion
        // before q is dereferenced.
        auto q = split_heading_query(c.typed);
        ASSERT_TRUE(q) << c.typed;
        auto items = heading_items(headings, *q);
        EXPECT_EQ(inserts(items), c.want) << c.typed;
        for (const auto& item : items) EXPECT_EQ(item.label, "[[" + item.insert + "]]");
    }
    EXPECT_FALSE(split_heading_query("Note"));
}

TEST(TagItems, KeepsCountOrderMatchesInsideAtMostEight) {
    std::vector<vault::TagCount> tags = {{"project", 9}, {"table", 5}, {"Tasks", 4}, {"meta", 3},
                                         {"a1", 1},      {"a2", 1},    {"a3", 1},    {"a4", 1},
                                         {"a5", 1},      {"a6", 1}};
    // The "#" belongs to the label and not to the insert. Matches keep the input's order, here by
    // falling count (5, 4, 3), wherever in the tag the match lies.
    EXPECT_EQ(labels(tag_items(tags, "ta")),
              (std::vector<std::string>{"#table", "#Tasks", "#meta"}));
    EXPECT_EQ(inserts(tag_items(tags, "TA")), (std::vector<std::string>{"table", "Tasks", "meta"}));
    EXPECT_EQ(tag_items(tags, "").size(), kMaxListedCandidates);
    EXPECT_TRUE(tag_items(tags, "nope").empty());
}

TEST(SlashItems, BuiltinsThenPluginCommands) {
    std::vector<plugins::PluginSlashCommand> plugin = {
        {.name = "tabulate", .label = "Tabulate", .snippet = "T!", .description = ""},
        {.name = "weather", .label = "Weather", .snippet = "W!", .description = ""},
        {.name = "x", .label = "Stable TAB", .snippet = "S!", .description = ""},
    };
    auto all = slash_items("", plugin, "zh-CN");
    // Twenty built-ins plus three plugin commands: rows 0 to 19 are built-in and row 20 is the
    // first plugin's. The indexes below rely on this size.
    ASSERT_EQ(all.size(), 23u);
    EXPECT_EQ(all.front().label, "H1 标题");
    EXPECT_EQ(all[19].label, "─── 分割线");
    EXPECT_EQ(all[20].insert, "T!");

    // "tab" keeps the built-in table and the plugin commands naming it.
    auto tab = slash_items("tab", plugin, "zh-CN");
    // The label "📊 表格" holds no "tab", so that row matches through something besides its label,
    // while the plugin named "x" gets in through its label "Stable TAB", whatever the case.
    EXPECT_EQ(labels(tab), (std::vector<std::string>{"📊 表格", "Tabulate", "Stable TAB"}));
    EXPECT_EQ(tab[0].insert, "| 列1 | 列2 |\n| --- | --- |\n| 内容 | 内容 |\n");
    // The label counts too: "标题" is only in labels.
    EXPECT_EQ(slash_items("标题", {}, "zh-CN").size(), 3u);
    EXPECT_TRUE(slash_items("qqq", plugin, "zh-CN").empty());
}

// In English every built-in is labelled and writes in English; the label
// shown is what the query matches.
TEST(SlashItems, EnglishLabelsAndInsertsHoldNoChinese) {
    auto all = slash_items("", {}, "en-US");
    ASSERT_EQ(all.size(), 20u);
    for (const InlineCompletionItem& item : all) {
        for (const std::string* text : {&item.label, &item.insert}) {
            // In UTF-8 the lead bytes 0xe4 to 0xe9 open U+4000 to U+9FFF, where the common Chinese
            // characters lie; emoji start with 0xf0 and pass. The byte is read as unsigned because
            // a signed char would be negative here and never fall in the range.
            for (unsigned char c : *text) EXPECT_FALSE(c >= 0xe4 && c <= 0xe9) << *text;
        }
    }
    auto table = slash_items("table", {}, "en-US");
    ASSERT_EQ(labels(table), (std::vector<std::string>{"📊 Table", "📑 Table of Contents [TOC]"}));
    EXPECT_EQ(table[0].insert, "| Column 1 | Column 2 |\n| --- | --- |\n| Content | Content |\n");
    EXPECT_EQ(slash_items("heading", {}, "en-US").size(), 3u);
    EXPECT_TRUE(slash_items("标题", {}, "en-US").empty());
    EXPECT_EQ(slash_items("callout", {}, "en-US")[0].insert, "> [!NOTE] Note\n> ");
}

TEST(SlashItems, BuiltinTableHasTwentyUniqueKeys) {
    auto table = builtin_slash_commands();
    ASSERT_EQ(table.size(), 20u);
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].key, table[j].key);
}

TEST(ExpandToday, ReplacesEveryTokenOrFallsBack) {
    core::LocalDateTime day{.year = 2026, .month = 3, .day = 7};
    EXPECT_EQ(expand_today_token("__TODAY__ ", day), "2026-03-07 ");
    EXPECT_EQ(expand_today_token("a __TODAY__ b __TODAY__", day), "a 2026-03-07 b 2026-03-07");
    // With no date the token becomes the word "Today", and the text around it, such as the
    // trailing space, stays.
    EXPECT_EQ(expand_today_token("__TODAY__ ", std::nullopt), "Today ");
    EXPECT_EQ(expand_today_token("plain", day), "plain");
}

TEST(CompletionStepping, WrapsBothWaysAndCountsFromTheLastRow) {
    struct Case {
        size_t selected, count;
        int64_t step;
        size_t want;
    };
    // The index is unsigned and the step signed, so 0 - 1 has to wrap to count - 1 and not to a
    // huge number. An index past the end is clamped first: 9 of 3 becomes 2, then +1 gives 0 and
    // -1 gives 1. An empty list gives 0, where a remainder by the count would be undefined.
    for (const Case& c : std::vector<Case>{
             {0, 3, -1, 2},  // up from the first row: the last
             {2, 3, 1, 0},   // down from the last row: the first
             {1, 3, 1, 2},
             {9, 3, 1, 0},  // beyond the list: counted from the last row
             {9, 3, -1, 1},
             {0, 1, 1, 0},
             {0, 0, 1, 0},
         }) {
        EXPECT_EQ(step_completion_index(c.selected, c.count, c.step), c.want)
            << c.selected << " " << c.count << " " << c.step;
    }
    EXPECT_EQ(shown_completion_index(7, 3), 2u);
    EXPECT_EQ(shown_completion_index(1, 3), 1u);
}

TEST(CompletionSources, ListsAreKeptUntilTheVaultChanges) {
    testing::TempFolder dir;
    dir.write("a/Same.md", "#red text");
    dir.write("b/Same.md", "#red #blue");
    dir.write("Zeta.md", "no tags");
    dir.write("image.png", "x");
    auto v = vault::Vault::open(dir.path());
    ASSERT_TRUE(v);
    CompletionSources sources;

    // Two notes of one name: the second is offered by the path that opens it.
    EXPECT_EQ(sources.note_stems(*v).stems, (std::vector<std::string>{"Same", "Zeta", "b/Same"}));
    // The result does not matter here: this second call lets the counter show that the first list
    // was reused.
    sources.note_stems(*v);
    EXPECT_EQ(sources.note_stem_builds(), 1u);

    auto tags = sources.tag_counts(*v);
    EXPECT_EQ(tags, (std::vector<vault::TagCount>{{"red", 2}, {"blue", 1}}));
    sources.tag_counts(*v);
    EXPECT_EQ(sources.tag_builds(), 1u);

    // A saved note changes the tags without changing the tree.
    ASSERT_TRUE(v->write_note(dir.path() / "Zeta.md", "#green"));
    EXPECT_EQ(sources.tag_counts(*v).size(), 3u);
    EXPECT_EQ(sources.tag_builds(), 2u);
    EXPECT_EQ(sources.note_stem_builds(), 1u);

    // A new note changes the tree.
    dir.write("Alpha.md", "");
    // The file went to disk directly and not through write_note, so the vault reads its tree again
    // before the stems are asked for.
    v->refresh_tree();
    EXPECT_EQ(sources.note_stems(*v).stems,
              (std::vector<std::string>{"Alpha", "Same", "Zeta", "b/Same"}));
    EXPECT_EQ(sources.note_stem_builds(), 2u);
}

}  // namespace
}  // namespace ombrix::app::inline_completion_test
