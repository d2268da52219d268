/*
 * Exercises the tree of splits and panes: splitting, searching, closing, moving a divider and
 * copying. Panes and splits are addressed by id, and an operation given an id that it cannot find
 * reports failure. Several tests copy the tree first and compare afterwards to show that a refused
 * operation changed nothing, which is only meaningful because copies are deep, as another test
 * here checks.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace ombrix::workspace::pane_group_test {
namespace {

using testing::note_tab;

// Gives each test one id generator, from which its panes, tabs and splits all draw their ids.
class PaneGroupTest : public ::testing::Test {
protected:
    core::UuidGenerator ids{9};

    Pane pane_with(const std::string& title) {
        Pane pane = Pane::empty(ids);
        pane.items.push_back(note_tab(ids, title));
        return pane;
    }
};

TEST_F(PaneGroupTest, SplitMakesAnEvenSplitWithFreshIds) {
    Pane a = pane_with("a");
    // The ids are noted before the panes go into the tree, because the checks below look for them
    // there.
    Uuid a_id = a.id;
    PaneGroup tree(a);
    Pane b = pane_with("b");
    Uuid b_id = b.id;
    ASSERT_TRUE(tree.split(ids, a_id, SplitDirection::Vertical, b));
    EXPECT_EQ(tree.pane_count(), 2u);
    const Split* split = tree.as_split();
    ASSERT_TRUE(split);
    EXPECT_EQ(split->ratio, 0.5f);
    EXPECT_EQ(split->direction, SplitDirection::Vertical);
    // The pane that was split stays in the first place and the new one goes second. Other tests
    // rely on this order.
    EXPECT_EQ(split->first->as_pane()->id, a_id);
    EXPECT_EQ(split->second->as_pane()->id, b_id);
    EXPECT_NE(split->id, a_id);
    EXPECT_NE(split->id, b_id);

    PaneGroup before = tree;
    // A default Uuid matches no pane in the tree, so the split must fail.
    EXPECT_FALSE(tree.split(ids, Uuid{}, SplitDirection::Horizontal, pane_with("c")));
    EXPECT_EQ(tree, before);
}

TEST_F(PaneGroupTest, FindPaneSearchesInTreeOrder) {
    Pane a = pane_with("a");
    Uuid a_id = a.id;
    PaneGroup tree(a);
    Pane b = pane_with("b");
    Uuid b_id = b.id;
    tree.split(ids, a_id, SplitDirection::Horizontal, b);
    Pane c = pane_with("c");
    Uuid c_id = c.id;
    // Splitting b in its turn gives split(a, split(b, c)), and the walk takes the first child
    // before the second.
    tree.split(ids, b_id, SplitDirection::Vertical, c);
    std::vector<Uuid> order;
    tree.collect_pane_ids(order);
    EXPECT_EQ(order, (std::vector<Uuid>{a_id, b_id, c_id}));
    ASSERT_TRUE(tree.find_pane(c_id));
    EXPECT_EQ(tree.find_pane(c_id)->items[0].title, "c");
    // Reading the value back through a new search shows that find_pane_mut points into the tree
    // and not at a copy. The index 4 is out of range for one tab, but the tree does not check it.
    tree.find_pane_mut(c_id)->active_index = 4;
    EXPECT_EQ(tree.find_pane(c_id)->active_index, 4u);
    EXPECT_FALSE(tree.find_pane(Uuid{}));
}

TEST_F(PaneGroupTest, ClosePaneCollapsesIntoTheSibling) {
    Pane only = pane_with("only");
    PaneGroup single(only);
    // The last pane cannot be closed, so a tree is never left without one by this call.
    EXPECT_FALSE(single.close_pane(only.id));
    EXPECT_EQ(single.pane_count(), 1u);

    // first = a, second = split(b, c): closing a lifts the inner split.
    Pane a = pane_with("a"), b = pane_with("b"), c = pane_with("c");
    PaneGroup tree(a);
    tree.split(ids, a.id, SplitDirection::Horizontal, b);
    tree.split(ids, b.id, SplitDirection::Vertical, c);
    Uuid inner_split = tree.as_split()->second->as_split()->id;
    auto activate = tree.close_pane(a.id);
    ASSERT_TRUE(activate);
    // The result is the pane to activate next: the first pane of the sibling that takes the closed
    // one's place.
    EXPECT_EQ(*activate, b.id);
    ASSERT_TRUE(tree.as_split());
    EXPECT_EQ(tree.as_split()->id, inner_split);
    EXPECT_EQ(tree.pane_count(), 2u);

    // Closing a pane deeper down keeps the outer split's id and ratio.
    Pane d = pane_with("d");
    // The tree is now split(b, split(c, d)). Closing d replaces only the lower split with c.
    tree.split(ids, c.id, SplitDirection::Horizontal, d);
    tree.adjust_split_ratio(inner_split, 0.3f);
    auto next = tree.close_pane(d.id);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, c.id);
    EXPECT_EQ(tree.as_split()->id, inner_split);
    EXPECT_EQ(tree.as_split()->ratio, 0.3f);

    PaneGroup unchanged = tree;
    EXPECT_FALSE(tree.close_pane(Uuid{}));
    EXPECT_EQ(tree, unchanged);
}

TEST_F(PaneGroupTest, AdjustSplitRatioClamps) {
    Pane a = pane_with("a");
    PaneGroup tree(a);
    // The id exists in the tree but belongs to a pane, so there is no ratio to set.
    EXPECT_FALSE(tree.adjust_split_ratio(a.id, 0.4f));
    tree.split(ids, a.id, SplitDirection::Horizontal, pane_with("b"));
    Uuid split_id = tree.as_split()->id;
    // Pairs of given and stored ratio: 0.05 is raised to 0.15 and 0.99 lowered to 0.85, while the
    // limits themselves are kept. A clamped value still counts as success.
    const std::pair<float, float> cases[] = {
        {0.05f, 0.15f}, {0.99f, 0.85f}, {0.4f, 0.4f}, {0.15f, 0.15f}, {0.85f, 0.85f}};
    for (auto [given, stored] : cases) {
        EXPECT_TRUE(tree.adjust_split_ratio(split_id, given));
        EXPECT_EQ(tree.as_split()->ratio, stored);
    }
    EXPECT_FALSE(tree.adjust_split_ratio(Uuid{}, 0.3f));
}

TEST_F(PaneGroupTest, CopiesAreDeep) {
    Pane a = pane_with("a");
    PaneGroup tree(a);
    Pane b = pane_with("b");
    tree.split(ids, a.id, SplitDirection::Horizontal, b);
    PaneGroup copy = tree;
    EXPECT_EQ(copy, tree);
    // Children are reached through pointers, so a copy that shared them would let this edit show
    // up in the original.
    copy.find_pane_mut(b.id)->items[0].title = "changed";
    EXPECT_EQ(tree.find_pane(b.id)->items[0].title, "b");
    EXPECT_NE(copy, tree);
}

TEST_F(PaneGroupTest, SplittingStopsAtTheDepthTheSavedFormCanHold) {
    Pane root = pane_with("root");
    Uuid deepest = root.id;
    PaneGroup tree(root);
    // Each turn splits the newest pane, which sits at the bottom, so the depth grows by one per
    // split.
    for (size_t i = 0; i < kMaxSplitDepth; ++i) {
        Pane next = pane_with("n");
        Uuid next_id = next.id;
        ASSERT_TRUE(tree.split(ids, deepest, SplitDirection::Horizontal, next)) << i;
        deepest = next_id;
    }
    EXPECT_EQ(tree.depth(), kMaxSplitDepth);
    PaneGroup before = tree;
    // The limit applies to the depth of the pane being split, not to the number of splits in the
    // tree; that is why the shallow pane below can still be divided.
    EXPECT_FALSE(tree.split(ids, deepest, SplitDirection::Horizontal, pane_with("too deep")));
    EXPECT_EQ(tree, before);
    // A shallow pane can still be split.
    EXPECT_TRUE(tree.split(ids, root.id, SplitDirection::Vertical, pane_with("shallow")));
}

}  // namespace
}  // namespace ombrix::workspace::pane_group_test
