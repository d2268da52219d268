/*
 * Checks which rows a base shows and in what order. The fixture keeps six rows whose values tie on
 * purpose, and shown() puts a sort column, direction and query into a BaseDocument, runs
 * filter_and_sort_rows and reduces the result to file names. The last test splits the work into
 * sort_rows followed by filter_rows and requires the same list, so the two ways must keep agreeing
 * when either is changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/bases/base_filter.hpp"

namespace base_filter_test {

namespace {

using namespace ombrix::bases;
using ombrix::vault::NodeType;

BaseRow make_row(std::string name, std::string folder, NodeType kind, std::string status,
                 std::vector<std::string> tags, uint64_t words, uint64_t links) {
    BaseRowFields row;
    // Built before name is moved into the row on the next line; afterwards name may no longer hold
    // the text.
    row.path = "/v/" + name;
    row.name = std::move(name);
    row.folder = std::move(folder);
    row.kind = kind;
    row.status = std::move(status);
    row.tags = std::move(tags);
    row.words = words;
    row.links = links;
    return BaseRow(std::move(row));
}

std::vector<std::string> names(const std::vector<BaseRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r->name);
    return out;
}

class BaseFilterTest : public ::testing::Test {
protected:
    // Word counts 10 and 5, link counts 0 and 1, and the folders b and 根目录 each occur twice, so
    // the order within a tie can be seen. GoogleTest makes a new fixture for each test, so no test
    // sees rows changed by another.
    std::vector<BaseRow> rows_ = {
        make_row("beta.md", "根目录", NodeType::Markdown, "done", {"Work"}, 10, 2),
        make_row("Alpha.md", "Zeta", NodeType::Markdown, "todo", {}, 5, 0),
        make_row("board.canvas", "根目录", NodeType::Canvas, "", {}, 0, 3),
        make_row("gamma.md", "alpha", NodeType::Markdown, "Doing", {"x"}, 10, 1),
        make_row("Äpfel.md", "b", NodeType::Markdown, "blocked", {}, 5, 1),
        make_row("delta.md", "b", NodeType::Markdown, "in-progress", {}, 7, 0),
    };

    // With no type given the kind does not filter, and an empty query lets each row through.
    std::vector<std::string> shown(BaseSortColumn column, bool desc, std::string query = "",
                                   std::optional<NodeType> type = std::nullopt) {
        BaseDocument doc;
        doc.sort_by = column;
        doc.sort_desc = desc;
        doc.filter_query = std::move(query);
        return names(filter_and_sort_rows(rows_, doc, type));
    }
};

TEST_F(BaseFilterTest, SortsStablyBothWays) {
    using V = std::vector<std::string>;
    // Lower-cased bytes: "ä" (C3 A4) sorts after every ASCII letter.
    EXPECT_EQ(shown(BaseSortColumn::Name, false),
              (V{"Alpha.md", "beta.md", "board.canvas", "delta.md", "gamma.md", "Äpfel.md"}));
    EXPECT_EQ(shown(BaseSortColumn::Name, true),
              (V{"Äpfel.md", "gamma.md", "delta.md", "board.canvas", "beta.md", "Alpha.md"}));
    // Equal word counts keep the input order in either direction.
    EXPECT_EQ(shown(BaseSortColumn::Words, false),
              (V{"board.canvas", "Alpha.md", "Äpfel.md", "delta.md", "beta.md", "gamma.md"}));
    EXPECT_EQ(shown(BaseSortColumn::Words, true),
              (V{"beta.md", "gamma.md", "delta.md", "Alpha.md", "Äpfel.md", "board.canvas"}));
    EXPECT_EQ(shown(BaseSortColumn::Links, false),
              (V{"Alpha.md", "delta.md", "gamma.md", "Äpfel.md", "beta.md", "board.canvas"}));
    // Folders: equal folders keep input order both ways.
    EXPECT_EQ(shown(BaseSortColumn::Folder, false),
              (V{"gamma.md", "Äpfel.md", "delta.md", "Alpha.md", "beta.md", "board.canvas"}));
    // Descending is not the ascending list reversed: that would put board.canvas before beta.md,
    // though both are in 根目录 and beta.md comes first in the input.
    EXPECT_EQ(shown(BaseSortColumn::Folder, true),
              (V{"beta.md", "board.canvas", "Alpha.md", "Äpfel.md", "delta.md", "gamma.md"}));
}

TEST_F(BaseFilterTest, StatusSortsByRankThenName) {
    using V = std::vector<std::string>;
    EXPECT_EQ(shown(BaseSortColumn::Status, false),
              (V{"Alpha.md", "delta.md", "gamma.md", "beta.md", "board.canvas", "Äpfel.md"}));
    // Descending reverses the name tie-break too.
    EXPECT_EQ(shown(BaseSortColumn::Status, true),
              (V{"Äpfel.md", "board.canvas", "beta.md", "gamma.md", "delta.md", "Alpha.md"}));
}

TEST_F(BaseFilterTest, QueryAndTypeFilter) {
    using V = std::vector<std::string>;
    // The query is trimmed and lower-cased before it is looked for, here in the status. ALPHA
    // finds Alpha.md by its name and gamma.md by its folder, and äPF shows that folding goes
    // beyond ASCII. A query of blanks filters nothing.
    EXPECT_EQ(shown(BaseSortColumn::Name, false, "  TODO "), (V{"Alpha.md"}));
    EXPECT_EQ(shown(BaseSortColumn::Name, false, "work"), (V{"beta.md"}));  // a tag
    EXPECT_EQ(shown(BaseSortColumn::Name, false, "ALPHA"), (V{"Alpha.md", "gamma.md"}));
    EXPECT_EQ(shown(BaseSortColumn::Name, false, "根目录"), (V{"beta.md", "board.canvas"}));
    EXPECT_EQ(shown(BaseSortColumn::Name, false, "äPF"), (V{"Äpfel.md"}));
    EXPECT_EQ(shown(BaseSortColumn::Name, false, " \t ").size(), rows_.size());
    EXPECT_EQ(shown(BaseSortColumn::Name, false, "", NodeType::Canvas), (V{"board.canvas"}));
    EXPECT_EQ(shown(BaseSortColumn::Name, false, "todo", NodeType::Canvas), V{});
    EXPECT_TRUE(shown(BaseSortColumn::Name, false, "", NodeType::Pdf).empty());
}

TEST_F(BaseFilterTest, ShownRowsAreWholeCopies) {
    BaseDocument doc;
    auto out = filter_and_sort_rows(rows_, doc, NodeType::Canvas);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], rows_[2]);
}

// Sorting once and filtering on every keystroke shows what filtering and
// sorting together show, for every column, direction, query and kind.
TEST_F(BaseFilterTest, FilteringSortedRowsEqualsFilterThenSort) {
    for (BaseSortColumn column :
         {BaseSortColumn::Name, BaseSortColumn::Status, BaseSortColumn::Folder,
          BaseSortColumn::Words, BaseSortColumn::Links}) {
        for (bool desc : {false, true}) {
            // Sorted once per column and direction and then reused for all queries and kinds. This
            // gives the same list because filtering keeps the order of the rows it lets through.
            const auto sorted = sort_rows(rows_, column, desc);
            // The empty query matches each row, zzz matches none, and MD needs case folding to
            // find the .md names.
            for (const char* query : {"", "a", "MD", "work", "zzz"}) {
                for (auto type : {std::optional<NodeType>(), std::optional(NodeType::Markdown),
                                  std::optional(NodeType::Canvas)}) {
                    BaseDocument doc{.filter_query = query, .sort_by = column, .sort_desc = desc};
                    SCOPED_TRACE(doc.to_json_pretty());
                    EXPECT_EQ(names(filter_rows(sorted, doc, type)),
                              names(filter_and_sort_rows(rows_, doc, type)));
                }
            }
        }
    }
}

}  // namespace
}  // namespace base_filter_test
