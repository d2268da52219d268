/*
 * Checks how a scanned folder tree is flattened into the rows a tree view shows, how a row list is
 * cached, and how the arrow keys move through it. The fixture writes a small vault into a
 * temporary folder, scans it in SetUp, and passes the tree, the folded folders and the filter to
 * the row builder. A row list is a snapshot, so a test that changes the folded set must build the
 * rows again. The keyboard tests use indexes into such a list, so their numbers depend on the
 * fixture's files and sort order.
 */
#include "file_tree/tree_rows.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace ombrix::app::tree_rows_test {
namespace {

namespace fs = std::filesystem;
using vault::NodeType;

// A vault on disk, scanned the way the vault scans it.
class TreeRowsTest : public ::testing::Test {
protected:
    // The process id keeps test programs that run at the same time apart, and the counter does the
    // same for fixtures within one process, so each TearDown removes its own folder.
    fs::path root = fs::temp_directory_path() / ("ombrix-tree-rows-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(counter()++));
    vault::FileTreeNode tree;
    // Holds full paths below root rather than names.
    std::set<fs::path> collapsed;

    static std::atomic<int>& counter() {
        static std::atomic<int> n{0};
        return n;
    }

    // Notes and Notes2 share a prefix, so code that compared paths as plain strings, without the
    // separator, would fold or filter both together and fail the tests.
    void SetUp() override {
        for (const char* f :
             {"Notes/a.md", "Notes/Deep/Inner/leaf.md", "Notes/b.canvas", "Notes2/c.md",
              "Other/readme.md", "Other/pic.png", "top.md", "Zeta.base"}) {
            fs::create_directories((root / f).parent_path());
            // The temporary stream closes at the end of this statement, so the file is written out
            // before the scan below.
            std::ofstream(root / f) << "x";
        }
        // The loop above makes folders only as parents of files, so the folder without children
        // needs its own call.
        fs::create_directories(root / "Empty");
        tree = vault::file_tree::scan(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Returns the list by value, so a test can keep it while it changes the folded set and builds
    // another.
    std::vector<VisibleTreeRow> rows(std::string_view filter = {}, bool descending = false,
                                     const vault::PathSet* encrypted = nullptr) {
        return *build_visible_tree_rows({.root = tree,
                                         .collapsed_folders = collapsed,
                                         .encrypted = encrypted,
                                         .filter = filter,
                                         .descending = descending});
    }

    // Two spaces stand for one level, so "    Inner" is depth 2. One comparison then checks order,
    // nesting and names together.
    static std::vector<std::string> labels(const std::vector<VisibleTreeRow>& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(std::string(r.depth * 2, ' ') + *r.name);
        return out;
    }
};

TEST_F(TreeRowsTest, FlattensInTreeOrderWithDepthsAndCounts) {
    auto all = rows();
    // Folders come before files on each level, and case is ignored: top.md stands before
    // Zeta.base, although a byte comparison would put the capital Z first.
    EXPECT_EQ(labels(all),
              (std::vector<std::string>{"Empty", "Notes", "  Deep", "    Inner", "      leaf.md",
                                        "  a.md", "  b.canvas", "Notes2", "  c.md", "Other",
                                        "  pic.png", "  readme.md", "top.md", "Zeta.base"}));
    EXPECT_EQ(all[0].child_count, 0u);
    // Direct children only: Deep, a.md and b.canvas. Inner and leaf.md lie deeper and do not
    // count.
    EXPECT_EQ(all[1].child_count, 3u);
    EXPECT_EQ(all[1].node_type, NodeType::Folder);
    EXPECT_EQ(all[6].node_type, NodeType::Canvas);
    EXPECT_EQ(all[1].path, root / "Notes");
}

TEST_F(TreeRowsTest, FoldsHideDescendantsButFiltersOpenEverything) {
    collapsed = {root / "Notes", root / "Other"};
    auto folded = rows();
    EXPECT_EQ(labels(folded), (std::vector<std::string>{"Empty", "Notes", "Notes2", "  c.md",
                                                        "Other", "top.md", "Zeta.base"}));
    EXPECT_TRUE(folded[1].collapsed);
    EXPECT_EQ(folded[1].child_count, 3u);  // counted before folding

    // The filter shows matches inside folded folders, which show unfolded.
    auto filtered = rows("leaf");
    EXPECT_EQ(labels(filtered),
              (std::vector<std::string>{"Notes", "  Deep", "    Inner", "      leaf.md"}));
    EXPECT_FALSE(filtered[0].collapsed);
    EXPECT_EQ(filtered[0].child_count, 3u);  // counted before the filter
}

TEST_F(TreeRowsTest, FilterMatchesNamesAndPaths) {
    // Matching ignores case, since "notes2" finds Notes2. A matching file keeps its parent folders
    // as rows, while Empty, which has no match below it, drops out.
    struct Case {
        const char* filter;
        std::vector<std::string> expected;
    } cases[] = {
        // A folder name brings its whole subtree.
        {"notes2", {"Notes2", "  c.md"}},
        // The relative path matches across folders.
        {"inner/leaf", {"Notes", "  Deep", "    Inner", "      leaf.md"}},
        {".md",
         {"Notes", "  Deep", "    Inner", "      leaf.md", "  a.md", "Notes2", "  c.md", "Other",
          "  readme.md", "top.md"}},
        {"nothing-like-this", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(labels(rows(c.filter)), c.expected) << c.filter;
}

TEST_F(TreeRowsTest, DescendingKeepsFoldersFirst) {
    collapsed = {root / "Notes", root / "Other", root / "Notes2"};
    // Descending order turns folders and files round separately, so the folder group stays on top
    // and Zeta.base comes before top.md.
    EXPECT_EQ(labels(rows({}, true)), (std::vector<std::string>{"Other", "Notes2", "Notes", "Empty",
                                                                "Zeta.base", "top.md"}));
    EXPECT_EQ(
        labels(rows("md", true)),
        (std::vector<std::string>{"Other", "  readme.md", "Notes2", "  c.md", "Notes", "  Deep",
                                  "    Inner", "      leaf.md", "  a.md", "top.md"}));
}

TEST_F(TreeRowsTest, EncryptedFilesAreMarked) {
    vault::PathSet encrypted{root / "top.md"};
    auto all = rows({}, false, &encrypted);
    // Goes through folders as well as files, so a mark that spread to any other row would fail.
    for (const auto& r : all) EXPECT_EQ(r.encrypted, r.path == root / "top.md") << *r.name;
}

TEST(TreeRowCache, ReusesOnlyForTheSameKey) {
    TreeRowCache cache;
    TreeRowsKey key{.generation = 3, .filter = "a", .descending = false};
    EXPECT_FALSE(cache.lookup(key));
    auto rows = std::make_shared<const std::vector<VisibleTreeRow>>();
    cache.store(key, rows);
    // Compares shared pointers, so a hit must hand back the very list that was stored, not an
    // equal copy.
    EXPECT_EQ(cache.lookup(key), rows);
    EXPECT_FALSE(cache.lookup({.generation = 4, .filter = "a"}));
    EXPECT_FALSE(cache.lookup({.generation = 3, .filter = "ab"}));
    EXPECT_FALSE(cache.lookup({.generation = 3, .filter = "a", .descending = true}));
    // The misses above leave the stored list in place; invalidate is what drops it.
    EXPECT_EQ(cache.last(), rows);
    cache.invalidate();
    EXPECT_FALSE(cache.last());
}

// The selection stops at both ends and does not wrap. With three rows, down from 2 stays at 2 and
// up from 0 stays at 0; without a selection either key picks row 0.
TEST(TreeKeyboard, UpAndDownClamp) {
    struct Case {
        size_t count;
        std::optional<size_t> selected;
        std::optional<size_t> down, up;
    } cases[] = {
        {0, std::nullopt, std::nullopt, std::nullopt},
        {3, std::nullopt, 0, 0},
        {3, 2, 2, 1},
        {3, 0, 1, 0},
        {5, 9, 4, 8},  // a selection left over from a longer list
    };
    for (const auto& c : cases) {
        EXPECT_EQ(next_tree_row(c.count, c.selected), c.down);
        EXPECT_EQ(prev_tree_row(c.count, c.selected), c.up);
    }
}

TEST_F(TreeRowsTest, RightAndLeftFollowTheTree) {
    using K = TreeRowStep::Kind;
    collapsed = {root / "Notes"};
    auto list = rows();  // Empty, Notes (folded), Notes2, c.md, Other, ...
    // Row 1 is the folded Notes. The result names the folder to unfold and leaves the set alone,
    // so the test changes the set itself and builds the rows again.
    auto right = expand_or_descend(list, 1);
    EXPECT_EQ(right.kind, K::Unfold);
    EXPECT_EQ(right.folder, root / "Notes");

    collapsed.clear();
    list = rows();
    // Notes is open now, so the same key moves to its first child, Deep in row 2.
    EXPECT_EQ(expand_or_descend(list, 1).kind, K::Select);
    EXPECT_EQ(expand_or_descend(list, 1).row, 2u);
    EXPECT_EQ(expand_or_descend(list, 0).kind, K::Nothing);   // empty folder
    EXPECT_EQ(expand_or_descend(list, 5).kind, K::Nothing);   // a file
    EXPECT_EQ(expand_or_descend(list, 99).kind, K::Nothing);  // past the end
    EXPECT_EQ(expand_or_descend(list, std::nullopt).kind, K::Nothing);

    EXPECT_EQ(collapse_or_parent(list, 1).kind, K::Fold);  // unfolded folder
    auto up = collapse_or_parent(list, 4);                 // leaf.md → Inner
    EXPECT_EQ(up.kind, K::Select);
    EXPECT_EQ(up.row, 3u);
    // The parent need not be the row just above: rows 2 to 4 are Deep and its contents, so the
    // answer for row 5 skips back to row 1.
    EXPECT_EQ(collapse_or_parent(list, 5).row, 1u);            // a.md → Notes
    EXPECT_EQ(collapse_or_parent(list, 12).kind, K::Nothing);  // top-level file

    collapsed = {root / "Notes" / "Deep"};
    list = rows();  // Empty, Notes, Deep (folded), a.md, ...
    // A folded folder has nothing left to fold, so left moves from Deep to its parent Notes.
    auto parent = collapse_or_parent(list, 2);
    EXPECT_EQ(parent.kind, K::Select);
    EXPECT_EQ(parent.row, 1u);
}

}  // namespace
}  // namespace ombrix::app::tree_rows_test
