/*
 * Checks the tab operations of a single pane: opening, closing, pinning and moving. The tests
 * build a pane from short names, where a star marks a pinned tab, and then compare the titles and
 * the active position. Two rules run through them: pinned tabs stand in a block at the front, and
 * the active position is a plain index that each operation has to keep meaningful.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace ombrix::workspace::pane_test {
namespace {

using testing::make_pane;
using testing::note_tab;
using testing::titles;
using Titles = std::vector<std::string>;

class PaneTest : public ::testing::Test {
protected:
    core::UuidGenerator ids{42};
};

TEST_F(PaneTest, OpenOrActivateFindsExistingTabOrAppends) {
    Pane pane = make_pane(ids, {"A", "B", "C", "D", "E"}, 1);
    // Same file as the fourth tab but a new id. The existing tab is activated and the new one
    // discarded, so matching goes by content and not by id.
    TabItem again = note_tab(ids, "D");
    Uuid existing = pane.items[3].id;
    pane.open_or_activate(again);
    EXPECT_EQ(pane.active_index, 3u);
    EXPECT_EQ(pane.items[3].id, existing);
    EXPECT_EQ(pane.items.size(), 5u);

    // Moves away from the last position first, to show that a new tab is added at the end and not
    // beside the active one.
    pane.active_index = 1;
    pane.open_or_activate(note_tab(ids, "F"));
    EXPECT_EQ(titles(pane), (Titles{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(pane.active_index, 5u);

    // Doubled separators name the same file.
    pane.open_or_activate(TabItem::for_path(ids, "/v//B.md"));
    EXPECT_EQ(pane.active_index, 1u);
}

TEST_F(PaneTest, SingletonKindsAreNeverDuplicated) {
    Pane pane = Pane::empty(ids);
    pane.open_or_activate(TabItem::ai_chat(ids));
    pane.open_or_activate(TabItem::terminal(ids));
    pane.open_or_activate(TabItem::ai_chat(ids));
    EXPECT_EQ(pane.items.size(), 2u);
    EXPECT_EQ(pane.active_index, 0u);
    // The same path under two different kinds counts as different content, so both tabs are added.
    pane.open_or_activate(TabItem::drawing(ids, "/v/x.md"));
    pane.open_or_activate(TabItem::note(ids, "/v/x.md"));
    EXPECT_EQ(pane.items.size(), 4u);
}

TEST_F(PaneTest, CloseItemRefusesPinnedAndOutOfRange) {
    Pane pane = make_pane(ids, {"P*", "A"}, 1);
    Pane before = pane;
    // Index 0 is pinned and index 2 is one past the end; both are refused without changing the
    // pane.
    EXPECT_FALSE(pane.close_item(0));
    EXPECT_FALSE(pane.close_item(2));
    EXPECT_EQ(pane, before);
    // Closing by force ignores the pin. The active tab A moves from 1 to 0.
    auto forced = pane.force_close_item(0);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->title, "P");
    EXPECT_EQ(pane.active_index, 0u);
}

TEST_F(PaneTest, CloseItemClampsActiveIndexWithoutRefinding) {
    Pane pane = make_pane(ids, {"A", "B", "C", "D"}, 2);
    // The index is only clamped, not moved along with its tab: it was 2 for C, and with A gone 2
    // means D.
    ASSERT_TRUE(pane.close_item(0));
    EXPECT_EQ(titles(pane), (Titles{"B", "C", "D"}));
    EXPECT_EQ(pane.active_index, 2u);  // D

    Pane tail = make_pane(ids, {"A", "B", "C"}, 2);
    tail.close_item(2);
    // Index 2 no longer exists among two tabs, so it is lowered to 1.
    EXPECT_EQ(tail.active_index, 1u);

    Pane single = make_pane(ids, {"A"}, 0);
    ASSERT_TRUE(single.close_item(0));
    EXPECT_TRUE(single.items.empty());
    EXPECT_EQ(single.active_index, 0u);
}

struct PinCase {
    std::vector<std::string> tabs;
    size_t active;
    size_t index;
    // The new pinned state, or no value when the index is out of range.
    std::optional<bool> result;
    Titles after;
    std::string active_after;
};

TEST_F(PaneTest, TogglePinMovesToTheEdgeOfThePinnedBlock) {
    // Pinning B in P*, A, B puts it right after P. Unpinning P in P*, Q*, A puts it right after Q,
    // at the head of the unpinned tabs. Unlike closing, this keeps the same tab active even when
    // its index changes.
    const PinCase cases[] = {
        {{"P*", "A", "B"}, 1, 2, true, {"P", "B", "A"}, "A"},
        {{"P*", "Q*", "A"}, 0, 0, false, {"Q", "P", "A"}, "P"},
        {{"A", "B", "C"}, 0, 3, std::nullopt, {"A", "B", "C"}, "A"},
        {{"A", "B"}, 1, 1, true, {"B", "A"}, "B"},
    };
    for (const auto& c : cases) {
        Pane pane = make_pane(ids, c.tabs, c.active);
        EXPECT_EQ(pane.toggle_pin(c.index), c.result);
        EXPECT_EQ(titles(pane), c.after);
        EXPECT_EQ(pane.active_item()->title, c.active_after);
    }
    Pane pane = make_pane(ids, {"P*", "A", "B"}, 0);
    pane.toggle_pin(2);
    // The order alone does not show that the flag was set.
    EXPECT_TRUE(pane.items[1].is_pinned);
}

TEST_F(PaneTest, CloseOtherTabsKeepsActiveAndPinned) {
    Pane single = make_pane(ids, {"A"}, 0);
    EXPECT_EQ(single.close_other_tabs(), 0u);

    Pane pane = make_pane(ids, {"P*", "A", "B", "C"}, 2);
    // Returns how many tabs were closed: A and C go, the pinned P and the active B stay.
    EXPECT_EQ(pane.close_other_tabs(), 2u);
    EXPECT_EQ(titles(pane), (Titles{"P", "B"}));
    EXPECT_EQ(pane.active_index, 1u);

    // Index 7 names no tab, so nothing but the pinned tab is spared, and the index is left as it
    // was.
    Pane lost = make_pane(ids, {"P*", "A", "B"}, 7);
    EXPECT_EQ(lost.close_other_tabs(), 2u);
    EXPECT_EQ(titles(lost), (Titles{"P"}));
    EXPECT_EQ(lost.active_index, 7u);
}

TEST_F(PaneTest, CloseTabsToRightStepsOverPinned) {
    Pane pane = make_pane(ids, {"P*", "Q*", "A", "B"}, 3);
    // Q lies to the right but is pinned, so only A and B go. The active index 3 is then lowered to
    // the last remaining tab.
    EXPECT_EQ(pane.close_tabs_to_right(0), 2u);
    EXPECT_EQ(titles(pane), (Titles{"P", "Q"}));
    EXPECT_EQ(pane.active_index, 1u);

    Pane keep = make_pane(ids, {"A", "B", "C"}, 0);
    EXPECT_EQ(keep.close_tabs_to_right(0), 2u);
    EXPECT_EQ(keep.active_index, 0u);
    EXPECT_EQ(keep.close_tabs_to_right(5), 0u);
}

struct MoveCase {
    size_t from;
    size_t to;
    bool moved;
    Titles after;
};

TEST_F(PaneTest, MoveTabNeverCrossesThePinnedBoundary) {
    // The target is limited to the tab's own block. Moving B from 3 to 0 stops at 2, the first
    // unpinned place, and moving P from 0 to 3 stops at 1. From 2 to 0 the limit is 2 itself, so
    // nothing moves and the result is false. Index 4 is out of range on either side.
    const MoveCase cases[] = {
        {3, 0, true, {"P", "Q", "B", "A"}},  {0, 3, true, {"Q", "P", "A", "B"}},
        {2, 2, false, {"P", "Q", "A", "B"}}, {2, 0, false, {"P", "Q", "A", "B"}},
        {2, 4, false, {"P", "Q", "A", "B"}}, {4, 1, false, {"P", "Q", "A", "B"}},
        {2, 3, true, {"P", "Q", "B", "A"}},
    };
    for (const auto& c : cases) {
        Pane pane = make_pane(ids, {"P*", "Q*", "A", "B"}, 2);
        EXPECT_EQ(pane.move_tab(c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(titles(pane), c.after) << c.from << "->" << c.to;
        // The active tab is followed by identity: when B moves in front of it, A goes from index 2
        // to 3.
        EXPECT_EQ(pane.active_item()->title, "A");
    }
}

}  // namespace
}  // namespace ombrix::workspace::pane_test
