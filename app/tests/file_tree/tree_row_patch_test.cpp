#include "file_tree/tree_row_patch.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "ombrix/core/path.hpp"

namespace ombrix::app::tree_row_patch_test {
namespace {

namespace fs = std::filesystem;

// Everything a row holds, one line per row, so that a failing comparison
// shows where the rows part.
std::vector<std::string> describe(const std::vector<VisibleTreeRow>& rows, const fs::path& root) {
    std::vector<std::string> out;
    for (const VisibleTreeRow& r : rows) {
        out.push_back(fmt::format("{}{} [{}] children={}{}{} kind={}",
                                  std::string(r.depth * 2, ' '), *r.name,
                                  core::strip_path_prefix(r.path, root).value_or(r.path).string(),
                                  r.child_count, r.collapsed ? " folded" : "",
                                  r.encrypted ? " encrypted" : "", static_cast<int>(r.node_type)));
    }
    return out;
}

// A vault on disk, scanned the way the vault scans it; a move is made in
// the scanned tree the way the vault makes it after renaming on disk.
class TreeRowPatchTest : public ::testing::Test {
protected:
    fs::path root =
        fs::temp_directory_path() /
        ("ombrix-tree-row-patch-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    vault::FileTreeNode tree;

    static std::atomic<int>& counter() {
        static std::atomic<int> n{0};
        return n;
    }

    void SetUp() override { make_vault(); }
    void TearDown() override { fs::remove_all(root); }

    void make_vault() {
        fs::remove_all(root);
        for (const char* f : {"Alpha/Inner/deep.md", "Alpha/Inner/more.md", "Alpha/a1.md",
                              "Alpha/b2.md", "Alpha/c3.md", "Beta/x.md", "Beta/y.md", "Gamma/z.md",
                              "m.md", "n.md", "Top.base", "secret.md"}) {
            fs::create_directories((root / f).parent_path());
            std::ofstream(root / f) << "x";
        }
        fs::create_directories(root / "Empty");
        tree = vault::file_tree::scan(root);
    }

    std::set<fs::path> absolute(const std::vector<std::string>& rel) const {
        std::set<fs::path> out;
        for (const std::string& r : rel) out.insert(root / r);
        return out;
    }

    std::vector<VisibleTreeRow> build(const std::set<fs::path>& folds, bool descending,
                                      const vault::PathSet* encrypted = nullptr) const {
        return *build_visible_tree_rows({.root = tree,
                                         .collapsed_folders = folds,
                                         .encrypted = encrypted,
                                         .descending = descending});
    }

    void move(const fs::path& from, const fs::path& to) {
        ASSERT_EQ(vault::file_tree::move_node(tree, root, from, to),
                  vault::file_tree::MovedNode::Moved);
    }

    // The folds as the window keeps them after the move: those at or under
    // `from` follow it.
    static std::set<fs::path> folds_after(const std::set<fs::path>& folds, const fs::path& from,
                                          const fs::path& to) {
        std::set<fs::path> out;
        for (const fs::path& f : folds) {
            auto rest = core::strip_path_prefix(f, from);
            out.insert(!rest ? f : rest->empty() ? to : to / *rest);
        }
        return out;
    }
};

struct MoveCase {
    const char* what;
    const char* from;  // relative to the vault
    const char* to;
    std::vector<std::string> folds;  // before the move
    bool descending = false;
    // The new folder was folded and unfolds with the move (as the move
    // dialog does).
    bool unfold_destination = false;
};

// Each move patches the rows built before it into exactly the rows a full
// build over the moved tree gives.
TEST_F(TreeRowPatchTest, PatchedRowsEqualAFullBuildAfterTheMove) {
    const std::vector<MoveCase> cases = {
        {"a file renamed goes to its new sorted place", "Alpha/a1.md", "Alpha/d4.md"},
        {"a file renamed to the front of its folder", "Alpha/c3.md", "Alpha/0.md"},
        {"a file renamed in place", "Alpha/b2.md", "Alpha/b3.md"},
        {"only the letter case changes", "Alpha/b2.md", "Alpha/B2.md"},
        {"a top-level file renamed among folders' rows", "n.md", "a.md"},
        {"a folder renamed: its descendants' paths follow", "Alpha", "Zulu"},
        {"a folder renamed with a folded folder inside", "Alpha", "Delta", {"Alpha/Inner"}},
        {"a folder renamed while folded", "Alpha", "Omega", {"Alpha"}},
        {"a file moved to another folder", "Beta/x.md", "Gamma/x.md"},
        {"a file moved up to the vault root", "Alpha/Inner/deep.md", "deep.md"},
        {"a file moved from the root into a folder", "m.md", "Empty/m.md"},
        {"a folder moved into another folder", "Alpha/Inner", "Beta/Inner"},
        {"a file moved into a folded folder", "Beta/y.md", "Gamma/y.md", {"Gamma"}},
        {"a file moved into a folder that unfolds",
         "Beta/y.md",
         "Gamma/y.md",
         {"Gamma"},
         false,
         true},
        {"a file moved out of a folded folder", "Alpha/a1.md", "Beta/a1.md", {"Alpha"}},
        {"a renamed file hidden under a folded folder", "Alpha/a1.md", "Alpha/z9.md", {"Alpha"}},
        {"a renamed file hidden two folds down",
         "Alpha/Inner/deep.md",
         "Alpha/Inner/zz.md",
         {"Alpha", "Alpha/Inner"}},
        {"a file moved between folded folders",
         "Alpha/Inner/deep.md",
         "Gamma/deep.md",
         {"Alpha", "Gamma"}},
        {"a file moved under a folded folder's subfolder", "m.md", "Alpha/Inner/m.md", {"Alpha"}},
        {"descending: a file renamed", "Alpha/a1.md", "Alpha/d4.md", {}, true},
        {"descending: a folder renamed", "Beta", "Aardvark", {}, true},
        {"descending: a file moved to another folder", "Gamma/z.md", "Alpha/k.md", {}, true},
        {"descending with folds", "Alpha/Inner", "Gamma/Inner", {"Alpha/Inner"}, true},
        {"a name that hides the entry takes it out", "m.md", ".m.md"},
        {"a hidden name inside a folder", "Beta/x.md", "Beta/.x.md"},
        {"the only child leaves its folder", "Gamma/z.md", "z.md"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        make_vault();
        const fs::path from = root / c.from;
        const fs::path to = root / c.to;
        const std::set<fs::path> folds = absolute(c.folds);
        const vault::PathSet encrypted = {root / "secret.md", root / "Beta/x.md",
                                          root / "Gamma/x.md"};
        std::vector<VisibleTreeRow> rows = build(folds, c.descending, &encrypted);

        move(from, to);
        std::set<fs::path> now = folds_after(folds, from, to);
        if (c.unfold_destination) now.erase(to.parent_path());
        const TreeRowsInput after{.root = tree,
                                  .collapsed_folders = now,
                                  .encrypted = &encrypted,
                                  .descending = c.descending};
        ASSERT_TRUE(patch_tree_rows_after_move(rows, after, from, to));
        EXPECT_EQ(describe(rows, root), describe(*build_visible_tree_rows(after), root));
    }
}

// Rows that do not match the tree around the move are left as they are,
// and so is anything with a filter: the caller builds them again.
TEST_F(TreeRowPatchTest, RowsOfAnotherTreeOrAFilterAreNotPatched) {
    const std::set<fs::path> none;
    const fs::path from = root / "Beta/x.md";
    const fs::path to = root / "Gamma/x.md";

    // Built before a file the destination now holds.
    std::vector<VisibleTreeRow> stale = build(none, false);
    std::ofstream(root / "Gamma/new.md") << "x";
    tree = vault::file_tree::scan(root);
    move(from, to);
    const std::vector<std::string> before = describe(stale, root);
    EXPECT_FALSE(
        patch_tree_rows_after_move(stale, {.root = tree, .collapsed_folders = none}, from, to));
    EXPECT_EQ(describe(stale, root), before);

    // Built before the moved entry was there at all.
    const fs::path late = root / "late.md";
    std::ofstream(late) << "x";
    tree = vault::file_tree::scan(root);
    std::vector<VisibleTreeRow> rows = build(none, false);
    std::ofstream(root / "later.md") << "x";
    tree = vault::file_tree::scan(root);
    move(root / "later.md", root / "Alpha/later.md");
    EXPECT_FALSE(patch_tree_rows_after_move(rows, {.root = tree, .collapsed_folders = none},
                                            root / "later.md", root / "Alpha/later.md"));

    // A filter.
    tree = vault::file_tree::scan(root);
    rows = build(none, false);
    move(late, root / "Alpha/late.md");
    EXPECT_FALSE(patch_tree_rows_after_move(
        rows, {.root = tree, .collapsed_folders = none, .filter = "late"}, late,
        root / "Alpha/late.md"));
}

// The cache keeps patched rows under the new key: in place when nobody else
// holds them, in a copy (the holder's rows unchanged) when someone does,
// and not at all when they were built for another tree, filter or order.
TEST_F(TreeRowPatchTest, TheCacheFollowsAMoveOnlyFromTheTreeJustBefore) {
    const std::set<fs::path> none;
    const fs::path from = root / "Alpha/a1.md";
    const fs::path to = root / "Alpha/d4.md";
    const TreeRowsKey built{.root = root, .generation = 7};
    TreeRowsKey next = built;
    next.generation = 8;
    const TreeRowsInput after{.root = tree, .collapsed_folders = none};

    auto rows_for = [&](TreeRowsKey key) {
        TreeRowCache cache;
        auto base = vault::file_tree::scan(root);
        cache.store(std::move(key),
                    build_visible_tree_rows({.root = base, .collapsed_folders = none}));
        return cache;
    };
    move(from, to);
    const std::vector<std::string> expected = describe(*build_visible_tree_rows(after), root);

    {
        TreeRowCache cache = rows_for(built);
        const VisibleTreeRow* storage = cache.last()->data();
        follow_move_in_tree_rows(cache, next, after, from, to);
        ASSERT_TRUE(cache.lookup(next));
        EXPECT_EQ(cache.lookup(next)->data(), storage);  // changed in place
        EXPECT_EQ(describe(*cache.lookup(next), root), expected);
    }
    {
        TreeRowCache cache = rows_for(built);
        TreeRows held = cache.last();
        const std::vector<std::string> shown = describe(*held, root);
        follow_move_in_tree_rows(cache, next, after, from, to);
        ASSERT_TRUE(cache.lookup(next));
        EXPECT_NE(cache.lookup(next), held);
        EXPECT_EQ(describe(*cache.lookup(next), root), expected);
        EXPECT_EQ(describe(*held, root), shown);
    }
    // The same generation: a move to where the entry already was.
    {
        TreeRowCache cache;
        cache.store(next, build_visible_tree_rows(after));
        follow_move_in_tree_rows(cache, next, after, to, to);
        ASSERT_TRUE(cache.lookup(next));
        EXPECT_EQ(describe(*cache.lookup(next), root), expected);
    }
    TreeRowsKey two_back = built;
    two_back.generation = 6;
    TreeRowsKey filtered = built;
    filtered.filter = "a";
    TreeRowsKey other_order = built;
    other_order.descending = true;
    TreeRowsKey other_vault = built;
    other_vault.root = root / "Alpha";
    for (const TreeRowsKey& stale : {two_back, filtered, other_order, other_vault}) {
        TreeRowCache cache = rows_for(stale);
        follow_move_in_tree_rows(cache, next, after, from, to);
        EXPECT_FALSE(cache.last());
    }
}

}  // namespace
}  // namespace ombrix::app::tree_row_patch_test
