/*
 * Checks helpers for dates, the file tree and the marketplace by comparing their results with
 * fixed values. No window or vault is opened: tree nodes are put together in memory, and row
 * pointers are turned into names so that an order can be compared as a list of strings. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "ui_helpers/dates.hpp"
#include "ui_helpers/marketplace_helpers.hpp"
#include "ui_helpers/tree_helpers.hpp"

namespace ombrix::app {
namespace {

using vault::FileTreeNode;
using vault::NodeType;

// Builds blanks empty cells, then the days from 1, then empty cells up to total. For (4, 29, 35)
// that is 4 empty, 29 days and 2 empty. The total must be at least blanks plus days, or the resize
// would cut days off.
std::vector<std::optional<uint32_t>> expected_grid(size_t blanks, uint32_t days, size_t total) {
    std::vector<std::optional<uint32_t>> cells(blanks);
    for (uint32_t d = 1; d <= days; ++d) cells.emplace_back(d);
    cells.resize(total);
    return cells;
}

TEST(MonthGrid, LeadingBlanksDaysAndPadding) {
    // Weeks start on Sunday. 1 February 2024 is a Thursday, so 4 blanks and 29 days make 33 cells,
    // padded to 35.
    EXPECT_EQ(build_month_grid(2024, 2), expected_grid(4, 29, 35));
    // 1 February 2015 is a Sunday and 28 days fill four weeks exactly, so no padding row may be
    // added.
    EXPECT_EQ(build_month_grid(2015, 2), expected_grid(0, 28, 28));
    EXPECT_EQ(build_month_grid(1900, 2), expected_grid(4, 28, 35));  // not a leap year
    EXPECT_EQ(build_month_grid(2000, 2), expected_grid(2, 29, 35));
    // A month out of range is clamped to the nearest real one: 0 gives January and 13 gives
    // December.
    EXPECT_EQ(build_month_grid(2024, 0), build_month_grid(2024, 1));
    EXPECT_EQ(build_month_grid(2024, 13), build_month_grid(2024, 12));
    EXPECT_EQ(build_month_grid(2024, 9), expected_grid(0, 30, 35));  // a Sunday first
    // For a negative year only the shape is checked: the grid must still be made of whole weeks.
    EXPECT_EQ(build_month_grid(-1, 3).size() % 7, 0u);
}

TEST(ParseYmd, AcceptsRealDatesOnly) {
    // Spaces around the date are ignored. The next lines show that leading zeros are optional and
    // that a single plus sign is accepted before each number.
    EXPECT_EQ(parse_ymd(" 2024-02-29 "), (Ymd{2024, 2, 29}));
    EXPECT_EQ(parse_ymd("2024-1-5"), (Ymd{2024, 1, 5}));
    EXPECT_EQ(parse_ymd("+2024-+1-+5"), (Ymd{2024, 1, 5}));
    EXPECT_EQ(parse_ymd("2000-02-29"), (Ymd{2000, 2, 29}));
    // Covers days and months that do not exist, a missing or extra part, minus signs, a doubled
    // plus, trailing letters and a year too large for 32 bits.
    for (const char* bad : {"2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-1-0",
                            "2024-01", "2024-01-05-x", "2024-01-05-", "-2024-01-05", "2024--01-05",
                            "++2024-1-1", "2024-1-1x", "99999999999-1-1", "2024-04-31", ""}) {
        EXPECT_FALSE(parse_ymd(bad)) << bad;
    }
}

TEST(ShiftYmd, StepsAcrossMonthsAndYears) {
    EXPECT_EQ(shift_ymd(2024, 12, 31, 1), (Ymd{2025, 1, 1}));
    EXPECT_EQ(shift_ymd(2024, 3, 1, -1), (Ymd{2024, 2, 29}));
    EXPECT_EQ(shift_ymd(2023, 3, 1, -1), (Ymd{2023, 2, 28}));
    EXPECT_EQ(shift_ymd(2024, 1, 15, 0), (Ymd{2024, 1, 15}));
    // 2024 has 366 days, so this shift lands exactly on the next New Year, and the line below goes
    // back the same way.
    EXPECT_EQ(shift_ymd(2024, 1, 1, 366), (Ymd{2025, 1, 1}));
    EXPECT_EQ(shift_ymd(2025, 1, 1, -366), (Ymd{2024, 1, 1}));
    // 29 days lead from 31 January to 29 February 2024, and the thirtieth to 1 March.
    EXPECT_EQ(shift_ymd(2024, 1, 31, 30), (Ymd{2024, 3, 1}));
    EXPECT_EQ(shift_ymd(2024, 1, 1, -1), (Ymd{2023, 12, 31}));
    // A start date that does not exist gives no result, even for a shift of 0, instead of being
    // rolled over to 1 March.
    EXPECT_FALSE(shift_ymd(2024, 2, 30, 1));
    EXPECT_FALSE(shift_ymd(2024, 2, 30, 0));
    EXPECT_FALSE(shift_ymd(2024, 13, 1, 1));
    // The next day would fall in year 2147483648, which does not fit a signed 32-bit integer, so
    // the result is empty and does not wrap.
    EXPECT_FALSE(shift_ymd(2147483647, 12, 31, 1));
    // Day-by-day agreement over two leap cycles.
    Ymd day{2023, 1, 1};
    // Three routes must agree for each distance: single steps of a day, one jump from 1 January
    // 2023, and the jump back. The 3000 days run into March 2031 and pass 29 February in 2024 and
    // 2028.
    for (int i = 0; i < 3000; ++i) {
        auto next = shift_ymd(day.year, day.month, day.day, 1);
        ASSERT_TRUE(next);
        EXPECT_EQ(shift_ymd(2023, 1, 1, i + 1), *next);
        EXPECT_EQ(shift_ymd(next->year, next->month, next->day, -(i + 1)), (Ymd{2023, 1, 1}));
        day = *next;
    }
}

// Makes a node without touching the disk. The path is rel under "/v/" and the name is its last
// component, so "notes/a.md" is named "a.md" and an empty rel gives the path "/v/" and an empty
// name.
FileTreeNode node(const std::string& rel, NodeType type, std::vector<FileTreeNode> children = {}) {
    FileTreeNode n;
    n.rel_path = rel;
    n.path = "/v/" + rel;
    n.name = std::filesystem::path(rel).filename().string();
    n.node_type = type;
    n.children = std::move(children);
    return n;
}

TEST(TreeHelpers, FilterMatchesNamesPathsAndDescendants) {
    FileTreeNode notes = node("notes", NodeType::Folder, {node("notes/a.md", NodeType::Markdown)});
    FileTreeNode empty = node("empty", NodeType::Folder);
    // The folder's own name does not contain the query; it matches through its child, so the way
    // to a hit stays visible.
    EXPECT_TRUE(tree_node_matches_filter(notes, "a.md"));
    EXPECT_TRUE(tree_node_matches_filter(notes.children[0], "notes/a"));
    EXPECT_FALSE(tree_node_matches_filter(empty, "a.md"));
    EXPECT_TRUE(tree_node_matches_filter(empty, ""));
    FileTreeNode upper = node("Über.md", NodeType::Markdown);
    // Case is ignored beyond ASCII as well: "Ü" matches "ü".
    EXPECT_TRUE(tree_node_matches_filter(upper, "über"));
    EXPECT_FALSE(tree_node_matches_filter(node("x.md", NodeType::Markdown), "y"));
}

// The rows point at nodes owned by the caller's vector, which must outlive them.
std::vector<std::string> names(const std::vector<const FileTreeNode*>& rows) {
    std::vector<std::string> out;
    for (const auto* r : rows) out.push_back(r->name);
    return out;
}

TEST(TreeHelpers, SortedFilteredRows) {
    std::vector<FileTreeNode> level{node("F1", NodeType::Folder), node("F2", NodeType::Folder),
                                    node("x", NodeType::Markdown), node("y", NodeType::Markdown)};
    // The last argument turns the order round within folders and within files, but folders stay
    // ahead of files either way.
    EXPECT_EQ(names(sorted_filtered_tree_nodes(level, "", true)),
              (std::vector<std::string>{"F2", "F1", "y", "x"}));
    EXPECT_EQ(names(sorted_filtered_tree_nodes(level, "", false)),
              (std::vector<std::string>{"F1", "F2", "x", "y"}));
    // The address is compared, not the content: rows refer to the caller's nodes and are not
    // copies.
    EXPECT_EQ(sorted_filtered_tree_nodes(level, "", false)[0], &level[0]);

    std::vector<FileTreeNode> mixed{node("b", NodeType::Markdown), node("A", NodeType::Markdown),
                                    node("c", NodeType::Markdown), node("zdir", NodeType::Folder),
                                    node("ab", NodeType::Markdown)};
    // Every node matches the filter "" only through the path; use a common letter.
    for (auto& n : mixed) n.rel_path = "k/" + n.rel_path.string();
    // No name contains "k", so these nodes are found through the "k/" just put before their paths.
    // The folder leads although "zdir" would come last by name.
    EXPECT_EQ(names(sorted_filtered_tree_nodes(mixed, "k", true)),
              (std::vector<std::string>{"zdir", "c", "b", "ab", "A"}));
    EXPECT_EQ(names(sorted_filtered_tree_nodes(mixed, "k", false)),
              (std::vector<std::string>{"zdir", "A", "ab", "b", "c"}));
    EXPECT_EQ(names(sorted_filtered_tree_nodes(mixed, "b", false)),
              (std::vector<std::string>{"ab", "b"}));
}

TEST(TreeHelpers, CollectAllFolderPathsInPreOrder) {
    FileTreeNode root =
        node("", NodeType::Folder,
             {node("a", NodeType::Folder,
                   {node("a/b", NodeType::Folder), node("a/f.md", NodeType::Markdown)}),
              node("c", NodeType::Folder)});
    std::vector<std::filesystem::path> out;
    collect_all_folder_paths(root, out);
    // A folder comes before its children and the root is included, while the file a/f.md is left
    // out.
    EXPECT_EQ(out, (std::vector<std::filesystem::path>{"/v/", "/v/a", "/v/a/b", "/v/c"}));
    // Emptied so that the last check shows the second call added nothing for a lone file.
    out.clear();
    collect_all_folder_paths(node("f.md", NodeType::Markdown), out);
    EXPECT_TRUE(out.empty());
}

TEST(Marketplace, SearchAndCategory) {
    // A query of spaces alone counts as empty and matches.
    EXPECT_TRUE(
        matches_registry_search("Git Sync", "sync notes", "Plugin", "plugin-git-sync", "  "));
    // "GIT" occurs only in the id, in lower case, so this needs both the id and a comparison that
    // ignores case.
    EXPECT_TRUE(matches_registry_search("Sync", "d", "Plugin", "plugin-git-sync", "GIT"));
    EXPECT_TRUE(matches_registry_search("Ünïcode", "", "", "", " ünï "));
    EXPECT_FALSE(matches_registry_search("a", "b", "c", "d", "e"));
    EXPECT_EQ(classify_registry_entry("anything", "ACP Agent"), RegistryCategory::Agents);
    // The kind "ACP Agent" outranks the id, which on the next line, with kind "Plugin", gives
    // Sync.
    EXPECT_EQ(classify_registry_entry("plugin-git-sync", "ACP Agent"), RegistryCategory::Agents);
    EXPECT_EQ(classify_registry_entry("plugin-git-sync", "Plugin"), RegistryCategory::Sync);
    EXPECT_EQ(classify_registry_entry("plugin-webdav-s3", ""), RegistryCategory::Sync);
    EXPECT_EQ(classify_registry_entry("plugin-mermaid-uml", "Plugin"), RegistryCategory::Format);
    // The kind is compared with its exact case, so "acp agent" does not count as an agent, and an
    // id that is not recognised falls to Tools.
    EXPECT_EQ(classify_registry_entry("plugin-other", "acp agent"), RegistryCategory::Tools);
}

}  // namespace
}  // namespace ombrix::app
