// The window keeps the view where the user is: the active tab is scrolled
// into the tab strip, each right-sidebar tab keeps its own scroll position,
// a vault switch starts the tree and the lists at the top, and a long line
// of a text file wraps inside the page.

#include <fmt/format.h>

#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/document/other_file.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::keep_view_test {
namespace {

using testing::WindowFixture;
using testing::write_text;

class KeepViewTest : public WindowFixture {};

TEST_F(KeepViewTest, TheActiveTabIsScrolledIntoTheStrip) {
    for (int i = 0; i < 24; ++i) write_text(vault_dir / fmt::format("Tab {}.md", i), "# t\n");
    open();
    update([](AppWindow& win, WindowCx& cx) {
        open_note(win, "Alpha", cx);
        auto* pane = win.panes->workspace.active_pane_mut();
        // The tabs are put into the pane directly, without opening each note. With Alpha at index
        // 0, "Tab 0" to "Tab 23" take the indices 1 to 24.
        for (int i = 0; i < 24; ++i) {
            pane->items.push_back(workspace::TabItem::note(
                win.panes->workspace.ids(), win.vault.root() / fmt::format("Tab {}.md", i)));
        }
    });
    auto strip = tw->find("tabs-strip");
    ASSERT_TRUE(strip);
    // Far right, then near the left end, then between: the strip has to scroll in both directions.
    for (size_t index : {size_t{24}, size_t{3}, size_t{17}}) {
        SCOPED_TRACE(index);
        update([&](AppWindow& win, WindowCx& cx) { switch_tab(win, index, cx); });
        tw->draw();
        auto tab = tw->find(fmt::format("workspace-tab-{}", index));
        ASSERT_TRUE(tab);
        // Half a pixel is allowed on either side for rounding in the layout.
        EXPECT_GE(tab->bounds.left(), strip->bounds.left() - 0.5f);
        EXPECT_LE(tab->bounds.right(), strip->bounds.right() + 0.5f);
    }
    // Long titles end in an ellipsis instead of widening the tab.
    update([](AppWindow& win, WindowCx& cx) {
        switch_tab(win, 1, cx);  // only tabs near the visible part are built
        // The title is replaced in the tab's own data, so no file with a 200-character name is
        // needed.
        win.panes->workspace.active_pane_mut()->items[1].title = std::string(200, 'x');
    });
    tw->draw();
    auto tab = tw->find("workspace-tab-1");
    ASSERT_TRUE(tab);
    EXPECT_LT(tab->bounds.size.width, 320);
}

TEST_F(KeepViewTest, EachSidebarTabKeepsItsScrollPosition) {
    // Sixty open tasks make the list taller than the panel, so there is something to scroll.
    for (int i = 0; i < 60; ++i) {
        write_text(vault_dir / fmt::format("Task {}.md", i),
                   fmt::format("# Task {}\n\n- [ ] open task number {}\n", i, i));
    }
    open();
    auto show = [&](RightPanelTab tab) {
        update([&](AppWindow& win, WindowCx& cx) {
            win.chrome->right_sidebar_open = true;
            win.right_sidebar->right_panel_tab = tab;
            cx.notify();
        });
        // Background work is finished before drawing, so the panel is laid out with its final
        // content.
        tw->run_until_parked();
        tw->draw();
    };
    show(RightPanelTab::Tasks);
    ASSERT_TRUE(tw->scroll("right-sidebar-scroll", {0, 400}));
    // The offset actually reached is kept, not the requested 400, since scrolling may stop
    // earlier. It must be above zero, or the last comparison would prove nothing.
    const float tasks = w().right_sidebar->sidebar_scroll.offset().y;
    ASSERT_GT(tasks, 0);
    show(RightPanelTab::Tags);
    // The one `sidebar_scroll` is read for whichever tab is showing: 0 on Tags, and the saved
    // offset again once Tasks is back.
    EXPECT_EQ(w().right_sidebar->sidebar_scroll.offset().y, 0);
    show(RightPanelTab::Tasks);
    EXPECT_EQ(w().right_sidebar->sidebar_scroll.offset().y, tasks);
}

TEST_F(KeepViewTest, AnotherVaultStartsAtTheTop) {
    fs::path other = dir / "other";
    // The other vault is just as long as the first. A short tree could end up at the top merely
    // because it has nothing to scroll.
    for (int i = 0; i < 80; ++i) write_text(other / fmt::format("Other {}.md", i), "# o\n");
    for (int i = 0; i < 80; ++i) write_text(vault_dir / fmt::format("Mine {}.md", i), "# m\n");
    open();
    update([](AppWindow& win, WindowCx&) {
        win.chrome->left_sidebar_open = true;
        win.tree->selected_tree_row = 5;
    });
    ASSERT_TRUE(tw->scroll("file-tree-list", {0, 600}));
    ASSERT_GT(w().tree->tree_scroll.offset().y, 0);
    // This offset is set by hand, which spares opening the statistics dialog just to scroll it.
    w().stats->diagnostics_scroll.set_offset({0, 120});
    update([&](AppWindow& win, WindowCx& cx) { switch_vault(win, other, cx); });
    EXPECT_FALSE(w().tree->selected_tree_row);
    EXPECT_EQ(w().tree->tree_scroll.offset().y, 0);
    EXPECT_EQ(w().stats->diagnostics_scroll.offset().y, 0);
}

TEST(BreakOpportunities, LongStretchesGetZeroWidthSpaces) {
    const std::string z = "\u200b";
    struct Case {
        std::string text;
        // The number of characters that may stand together without a blank before a zero-width
        // space is put in.
        size_t run;
        std::string shown;
    };
    // With a run of 3, "abcdefgh" is broken after "c" and "f". No break follows the last
    // character, so "abc" stays as it is.
    const Case cases[] = {
        {"abcdefgh", 3, "abc" + z + "def" + z + "gh"},
        {"ab cdef gh", 3, "ab cde" + z + "f gh"},           // blanks restart the count
        {"abc", 3, "abc"},                                  // a stretch of exactly `run`
        {"你好世界呀", 2, "你好" + z + "世界" + z + "呀"},  // characters, not bytes
        {"ab\ncdef", 3, "ab\ncde" + z + "f"},
        {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(with_break_opportunities(c.text, c.run), c.shown) << c.text;
}

TEST_F(KeepViewTest, ALongLineOfATextFileWraps) {
    // One line is a single unbroken stretch and the other begins with ordinary words, so both ways
    // of wrapping are covered.
    write_text(vault_dir / "long.txt", std::string(3000, 'w') + "\n" +
                                           "words and words and words " + std::string(2000, 'z'));
    open();
    update([&](AppWindow& win, WindowCx& cx) {
        open_file_by_path_internal(win, vault_dir / "long.txt", vault::NodeType::Other, cx);
    });
    auto page = tw->find("other-text-preview-scroll");
    ASSERT_TRUE(page);
    for (const auto& r : tw->window().element_records()) {
        // Only the long lines are of interest; the size is in bytes and leaves out short texts
        // such as labels.
        if (r.kind != "text" || r.text.size() < 1000) continue;
        EXPECT_LE(r.bounds.right(), page->bounds.right() + 0.5f);
        EXPECT_GT(r.bounds.size.height, 100);  // many rows
    }
}

}  // namespace
}  // namespace ombrix::app::keep_view_test
