/*
 * Checks how a workspace keeps its tree of panes, its active pane id and its tabs consistent while
 * tabs are opened, moved and split off, and while the layout is saved and restored. Each test
 * builds its own WorkspaceState, drives it through its public calls, then reads back tab titles,
 * pane ids and active indexes. Refused operations are checked for leaving state alone as well as
 * for returning false.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace ombrix::workspace::workspace_test {
namespace {

using testing::note_tab;
using testing::titles;

TEST(WorkspaceState, StartsWithOneEmptyActivePaneAndDocks) {
    WorkspaceState ws(core::UuidGenerator(1));
    // ASSERT stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(ws.active_pane());
    EXPECT_TRUE(ws.active_pane()->items.empty());
    // An empty pane also reports index 0, so code must check items before using active_index to
    // reach a tab.
    EXPECT_EQ(ws.active_pane()->active_index, 0u);
    EXPECT_EQ(ws.center_panes.pane_count(), 1u);
    EXPECT_EQ(ws.left_dock, (DockPanel{"file_tree", 260.0f, true, DockSide::Left}));
    EXPECT_EQ(ws.right_dock, (DockPanel{"backlinks", 280.0f, true, DockSide::Right}));
    EXPECT_EQ(ws.bottom_dock, (DockPanel{"terminal", 220.0f, false, DockSide::Bottom}));
}

TEST(WorkspaceState, SplitActiveMakesTheNewPaneActive) {
    WorkspaceState ws(core::UuidGenerator(2));
    Uuid first = ws.active_pane_id;
    ASSERT_TRUE(ws.split_active(SplitDirection::Horizontal, note_tab(ws.ids(), "x")));
    EXPECT_NE(ws.active_pane_id, first);
    EXPECT_EQ(titles(*ws.active_pane()), (std::vector<std::string>{"x"}));
    EXPECT_EQ(ws.other_pane_ids(ws.active_pane_id), (std::vector<Uuid>{first}));
    std::vector<Uuid> all;
    WorkspaceState::collect_pane_ids(ws.center_panes, all);
    // Collection order matters: the pane that was split comes first and the new one second.
    EXPECT_EQ(all, (std::vector<Uuid>{first, ws.active_pane_id}));

    ws.active_pane_id = Uuid{};  // a stale id refuses the split
    EXPECT_FALSE(ws.split_active(SplitDirection::Vertical, note_tab(ws.ids(), "y")));
    EXPECT_EQ(ws.center_panes.pane_count(), 2u);
    EXPECT_EQ(ws.active_pane_id, Uuid{});
}

TEST(WorkspaceState, MoveTabToPane) {
    WorkspaceState ws(core::UuidGenerator(3));
    Uuid left = ws.active_pane_id;
    ws.active_pane_mut()->open_or_activate(note_tab(ws.ids(), "a"));
    ws.active_pane_mut()->open_or_activate(note_tab(ws.ids(), "b"));
    ws.split_active(SplitDirection::Horizontal, note_tab(ws.ids(), "c"));
    Uuid right = ws.active_pane_id;

    EXPECT_FALSE(ws.move_tab_to_pane(left, 0, left));
    // Left holds two tabs, at indexes 0 and 1, so 2 is the first index out of range.
    EXPECT_FALSE(ws.move_tab_to_pane(left, 2, right));
    // Copied by value, so the comparison below would reveal a tab that was removed before the
    // unknown target was noticed.
    Pane before = *ws.center_panes.find_pane(left);
    EXPECT_FALSE(ws.move_tab_to_pane(left, 1, Uuid{}));
    EXPECT_EQ(*ws.center_panes.find_pane(left), before);

    // Moving the active last tab of a two-tab pane leaves position 0 active.
    ws.active_pane_id = left;
    ASSERT_TRUE(ws.move_tab_to_pane(left, 1, right));
    // Left was active just before the move, so the move itself must have switched to right.
    EXPECT_EQ(ws.active_pane_id, right);
    EXPECT_EQ(titles(*ws.center_panes.find_pane(left)), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ws.center_panes.find_pane(left)->active_index, 0u);
    EXPECT_EQ(titles(*ws.active_pane()), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(ws.active_pane()->active_index, 1u);

    // An equal tab in the target is activated and the moved one dropped.
    ws.center_panes.find_pane_mut(left)->open_or_activate(note_tab(ws.ids(), "c"));
    // Left is now a, c, so index 1 is the duplicate c. Right keeps its two tabs and its active
    // index goes from 1 back to 0.
    ASSERT_TRUE(ws.move_tab_to_pane(left, 1, right));
    EXPECT_EQ(titles(*ws.active_pane()), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(ws.active_pane()->active_index, 0u);
}

TEST(WorkspaceState, ExportAndRestoreLayout) {
    WorkspaceState ws(core::UuidGenerator(4));
    ws.active_pane_mut()->open_or_activate(note_tab(ws.ids(), "a"));
    ws.split_active(SplitDirection::Vertical, note_tab(ws.ids(), "b"));
    PersistedPaneLayout layout = ws.export_layout();
    EXPECT_EQ(layout.active_pane_id, ws.active_pane_id);

    // A different generator argument helps show that the matching ids below come from the layout.
    WorkspaceState other(core::UuidGenerator(5));
    other.restore_layout(layout);
    EXPECT_EQ(other.center_panes, ws.center_panes);
    EXPECT_EQ(other.active_pane_id, ws.active_pane_id);

    // The nil id names no pane in the layout, so restoring falls back to the leftmost pane.
    layout.active_pane_id = Uuid{};
    other.restore_layout(layout);
    EXPECT_EQ(other.active_pane_id, other.center_panes.leftmost_pane().id);
}

}  // namespace
}  // namespace ombrix::workspace::workspace_test
