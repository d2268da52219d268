/*
 * Checks the rules behind the right sidebar's lists without opening a window: which tags, tasks
 * and headings the typed filter keeps, and how the outline marks and indents its headings. The
 * typed text first goes through sidebar_filter_text, and its result is what the filter functions
 * receive, so the tests run both steps in a row. Inputs are small literal lists or a document tree
 * parsed from Markdown.
 */
#include <gtest/gtest.h>

#include "ombrix/markdown/document_tree.hpp"
#include "ui/right_sidebar/sidebar_lists.hpp"

namespace sidebar_lists_test {

using namespace ombrix;
using namespace ombrix::app;

namespace {

// The filter bar's rule as each tab applies it: one typed text, one item
// field, kept or not.
TEST(SidebarFilterTest, TypedTextAgainstItemText) {
    struct Case {
        const char* typed;
        const char* field;
        bool kept;
    };
    // Only the ends of the typed text are trimmed. "bar " becomes "bar" and is found in "barista",
    // while the space inside "o b" stays and so misses "foobar".
    const Case cases[] = {
        {"", "anything", true},
        {"   ", "anything", true},        // spaces only: no filter
        {"\t\u3000 ", "anything", true},  // any Unicode white space
        {"Foo", "my foo bar", true},      // case ignored
        {" bar", "foobar", true},         // the filter is trimmed, the item is not
        {"foo ", "my foo", true},
        {"bar ", "barista", true},
        {"o b", "foobar", false},
        {"setup", "Project SETUP guide", true},
        {"ÜBER", "über alles", true},  // full Unicode lower-casing
        {"x", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter_passes(sidebar_filter_text(c.typed), c.field), c.kept)
            << '"' << c.typed << "\" vs \"" << c.field << '"';
    }
}

TEST(SidebarFilterTest, TagsAreMatchedWithoutTheirHash) {
    const std::vector<std::pair<std::string, size_t>> tags{
        {"project", 5}, {"myproj", 2}, {"reading", 1}};
    // The filter returns pointers to the tag pairs, so the names are copied out. Comparing whole
    // vectors checks the order as well as the choice.
    auto names = [&](std::string_view typed) {
        std::vector<std::string> out;
        for (const auto* t : filter_tags(tags, sidebar_filter_text(typed))) out.push_back(t->first);
        return out;
    };
    // The stored names carry no hash, and a typed one counts as ordinary text, so "#proj" finds
    // nothing.
    EXPECT_EQ(names("#proj"), std::vector<std::string>{});
    EXPECT_EQ(names("PROJ"), (std::vector<std::string>{"project", "myproj"}));
    EXPECT_EQ(names("  "), (std::vector<std::string>{"project", "myproj", "reading"}));
}

TEST(SidebarFilterTest, TasksMatchByTextOrNoteTitle) {
    const std::vector<vault::VaultTaskItem> tasks{
        {.path = "/v/Groceries.md", .title = "Groceries", .text = "buy milk", .line = 3},
        {.path = "/v/Groceries.md", .title = "Groceries", .text = "buy eggs", .line = 4},
        {.path = "/v/Work.md", .title = "Work", .text = "grocery budget", .line = 1},
    };
    // Title and line together tell apart two tasks of the same note, as in "Groceries:3" and
    // "Groceries:4".
    auto lines = [&](std::string_view typed) {
        std::vector<std::string> out;
        for (const auto* t : filter_tasks(tasks, sidebar_filter_text(typed)))
            out.push_back(t->title + ":" + std::to_string(t->line));
        return out;
    };
    // A note's name keeps all of its tasks, in list order.
    EXPECT_EQ(lines("GROCERIES"), (std::vector<std::string>{"Groceries:3", "Groceries:4"}));
    // The first two match through their note's title, the third through its own text, "grocery
    // budget". The longer "GROCERIES" above is not in that text, so Work drops out there.
    EXPECT_EQ(lines("grocer"), (std::vector<std::string>{"Groceries:3", "Groceries:4", "Work:1"}));
    EXPECT_EQ(lines("milk"), (std::vector<std::string>{"Groceries:3"}));
    EXPECT_TRUE(lines("tea").empty());
}

TEST(OutlineTest, HeadingsInOrderWithLevelsAndTheFilter) {
    auto doc = markdown::DocumentTree::from_markdown(
        "# Title\n\ntext\n\n## Project SETUP guide\n\n### Deep\n\n- item\n\n## Setup again\n");
    EXPECT_EQ(heading_count(doc), 4u);
    EXPECT_EQ(outline_entries(doc, ""),
              (std::vector<OutlineEntry>{
                  {1, "Title"}, {2, "Project SETUP guide"}, {3, "Deep"}, {2, "Setup again"}}));
    // Each heading is judged alone and keeps its level: "Deep" goes although the heading above it
    // matches.
    EXPECT_EQ(outline_entries(doc, sidebar_filter_text("setup")),
              (std::vector<OutlineEntry>{{2, "Project SETUP guide"}, {2, "Setup again"}}));
    // The count ignores the filter.
    EXPECT_TRUE(outline_entries(doc, "nothing").empty());
    EXPECT_EQ(heading_count(markdown::DocumentTree::from_markdown("")), 0u);
}

TEST(OutlineTest, CurrentHeadingAndIndent) {
    struct Case {
        std::optional<std::string> active;
        const char* heading;
        bool current;
    };
    // With no active heading nothing is current. The whole text has to agree, so "Intro" does not
    // mark "Intro 2".
    const Case cases[] = {
        {std::nullopt, "Intro", false}, {"Intro", "Intro", true},
        {"intro", "  INTRO ", true},  // trimmed heading, ASCII case ignored
        {"Über", "Über", true},         {"Über", "über", false},  // only A to Z fold
        {"Intro", "Intro 2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_current_heading(c.active, c.heading), c.current);
    // Level 1 starts at 8 and each deeper level adds 12, so level 3 gives 8 + 2 * 12 = 32. Level 0
    // is held at the level 1 value instead of falling to -4.
    EXPECT_EQ(outline_indent(0), 8.0f);
    EXPECT_EQ(outline_indent(1), 8.0f);
    EXPECT_EQ(outline_indent(2), 20.0f);
    EXPECT_EQ(outline_indent(3), 32.0f);
}

}  // namespace
}  // namespace sidebar_lists_test
