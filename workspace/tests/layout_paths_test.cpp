/*
 * Checks how file paths in a layout are turned relative to the vault for saving and resolved
 * against the vault's folder after reading. Small layouts are built from lists of paths, sent
 * through one conversion or both, and turned back into lists for comparison. Saving keeps each
 * tab, but resolving may drop some, so the active index has to be followed as well.
 */
#include "ombrix/workspace/layout_paths.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace ombrix::workspace::layout_paths_test {
namespace {

namespace fs = std::filesystem;

// A one-pane layout with tabs for `paths` (the agent chat for an empty
// one), the tab at `active` active.
PersistedPaneLayout layout_of(core::UuidGenerator& ids, const std::vector<fs::path>& paths,
                              size_t active) {
    // Fills the pane directly instead of through open_or_activate, which would move the active
    // index and merge tabs with equal content.
    Pane pane = Pane::empty(ids);
    for (const fs::path& path : paths) {
        pane.items.push_back(path.empty() ? TabItem::ai_chat(ids) : TabItem::for_path(ids, path));
    }
    pane.active_index = active;
    // The active pane id keeps its default, since the tests using this helper look only at the
    // tree.
    return PersistedPaneLayout{PaneGroup(std::move(pane)), {}};
}

// Works on a layout whose root is a single pane. A tab without a file gives an empty path, which
// mirrors the input of layout_of.
std::vector<fs::path> paths_of(const PersistedPaneLayout& layout) {
    std::vector<fs::path> out;
    for (const TabItem& tab : layout.center_panes.as_pane()->items) {
        const fs::path* file = tab.kind.file_path();
        out.push_back(file ? *file : fs::path());
    }
    return out;
}

TEST(LayoutPaths, SavedPathsAreRelativeToTheVault) {
    core::UuidGenerator ids(7);
    // "/vault2/D.md" starts with the characters "/v" but lies in another folder, so the comparison
    // must go by path component. Files outside the vault keep their absolute paths.
    auto saved = layout_relative_to(
        layout_of(ids, {"/v/A.md", "/v/Sub/B.canvas", "/elsewhere/C.md", "", "/vault2/D.md"}, 1),
        "/v");
    EXPECT_EQ(paths_of(saved), (std::vector<fs::path>{"A.md", "Sub/B.canvas", "/elsewhere/C.md", "",
                                                      "/vault2/D.md"}));
    EXPECT_EQ(saved.center_panes.as_pane()->active_index, 1u);
}

TEST(LayoutPaths, ReadPathsResolveInTheVaultWhereverItIsNow) {
    // Each case gives the saved paths and active index, then what is expected with the vault at
    // /moved/v. When the active tab 1 of three is dropped, tab 0 takes over. When tab 0 goes while
    // 2 is active, the index falls to 1 and still names C.md. With nothing before a dropped active
    // tab, the index stays 0.
    struct Case {
        const char* name;
        std::vector<fs::path> saved;
        size_t active;
        std::vector<fs::path> shown;
        size_t shown_active;
    } cases[] = {
        {"relative paths follow the vault to its new folder",
         {"A.md", "Sub/B.draw"},
         1,
         {"/moved/v/A.md", "/moved/v/Sub/B.draw"},
         1},
        {"old absolute paths inside the vault are read as they are",
         {"/moved/v/A.md", "B.md"},
         0,
         {"/moved/v/A.md", "/moved/v/B.md"},
         0},
        {"a tab of a file outside the vault is dropped; the one before it is active",
         {"A.md", "/old/place/v/B.md", "C.md"},
         1,
         {"/moved/v/A.md", "/moved/v/C.md"},
         0},
        {"the active tab stays active when one before it goes",
         {"/old/place/v/A.md", "B.md", "C.md"},
         2,
         {"/moved/v/B.md", "/moved/v/C.md"},
         1},
        {"a relative path that leaves the vault is dropped",
         {"../secret.md", "A.md"},
         0,
         {"/moved/v/A.md"},
         0},
        {"tabs without a file stay", {"", "A.md"}, 0, {"", "/moved/v/A.md"}, 0},
        {"every tab dropped leaves an empty pane", {"/old/A.md"}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // Both expectations in the loop compare plain values, so this names the case that failed.
        SCOPED_TRACE(c.name);
        core::UuidGenerator ids(11);
        auto shown = layout_resolved_in(layout_of(ids, c.saved, c.active), "/moved/v");
        EXPECT_EQ(paths_of(shown), c.shown);
        EXPECT_EQ(shown.center_panes.as_pane()->active_index, c.shown_active);
    }
}

TEST(LayoutPaths, ARoundTripKeepsEveryPaneOfASplit) {
    WorkspaceState ws(core::UuidGenerator(5));
    ws.active_pane_mut()->open_or_activate(TabItem::for_path(ws.ids(), "/v/A.md"));
    ASSERT_TRUE(
        ws.split_active(SplitDirection::Horizontal, TabItem::for_path(ws.ids(), "/v/B.md")));
    PersistedPaneLayout layout = ws.export_layout();
    PersistedPaneLayout again = layout_resolved_in(layout_relative_to(layout, "/v"), "/v");
    // Equality covers the whole layout, including ids, the split and the active pane.
    EXPECT_EQ(again, layout);
    // The round trip alone would also pass if both conversions did nothing, so the relative form
    // is checked by itself.
    const PersistedPaneLayout saved = layout_relative_to(layout, "/v");
    const Split* split = saved.center_panes.as_split();
    ASSERT_TRUE(split);
    EXPECT_EQ(*split->second->as_pane()->items[0].kind.file_path(), fs::path("B.md"));
}

}  // namespace
}  // namespace ombrix::workspace::layout_paths_test
