/*
 * Draws the main window and checks where its regions lie, what replaces what, and how toasts and
 * dialogs stack, expire and close. The tests call open() first, change the window's state through
 * update, then look up drawn elements by id with tw->find or read the state back through w().
 * Where the test clock is moved, a frame is drawn before elements are looked up again, because the
 * element records come from painting.
 */
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/settings/settings_state.hpp"
#include "ui/dialogs/shortcuts/shortcuts_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "window_fixture.hpp"

namespace root_frame_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Adds nothing to WindowFixture; it gives these tests a suite name of their own.
class RootFrameTest : public WindowFixture {};

}  // namespace

TEST_F(RootFrameTest, RegionsHaveTheirSizesAndColours) {
    open();
    auto header = tw->find("global-header");
    ASSERT_TRUE(header);
    // Bounds are written as origin, then size. The window is 1280 by 820, so the 40 px header
    // leaves 780 px for the regions below it.
    EXPECT_EQ(header->bounds, (ui::Bounds{{0, 0}, {1280, 40}}));
    EXPECT_EQ(header->style.background, ui::rgb(0x11111b));

    auto left = tw->find("left-sidebar");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->bounds, (ui::Bounds{{0, 40}, {260, 780}}));
    auto left_resizer = tw->find("left-sidebar-resizer");
    ASSERT_TRUE(left_resizer);
    EXPECT_EQ(left_resizer->bounds.size.width, 4);
    EXPECT_EQ(left_resizer->bounds.origin.x, 260);

    auto right = tw->find("right-sidebar");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->bounds, (ui::Bounds{{1000, 40}, {280, 780}}));
    auto right_resizer = tw->find("right-sidebar-resizer");
    ASSERT_TRUE(right_resizer);
    // 996 is 1000 - 4: the handle sits between the column and the sidebar and takes its width from
    // the column.
    EXPECT_EQ(right_resizer->bounds.origin.x, 996);

    auto column = tw->find("editor-column");
    ASSERT_TRUE(column);
    // The column gets what the sides leave: 1280 - 260 - 280 - 2 * 4 = 732, starting at 260 + 4 =
    // 264.
    EXPECT_EQ(column->bounds, (ui::Bounds{{264, 40}, {732, 780}}));
    EXPECT_EQ(column->style.background, ui::rgb(0x1e1e2e));
    EXPECT_EQ(tw->find("tab-strip")->bounds, (ui::Bounds{{264, 40}, {732, 38}}));
    EXPECT_EQ(tw->find("top-toolbar")->bounds, (ui::Bounds{{264, 78}, {732, 38}}));
    auto status = tw->find("status-bar");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->bounds, (ui::Bounds{{264, 796}, {732, 24}}));
    EXPECT_EQ(tw->find("status-message")->text, "已保存");
    // The column's parts fill it without a gap: 40 + 38 + 38 = 116 is the top, 116 + 680 = 796 is
    // where the status bar begins, and its 24 px end at 820.
    EXPECT_EQ(tw->find("editor-area")->bounds, (ui::Bounds{{264, 116}, {732, 680}}));
    // A closed terminal and an empty toast list have no element at all, not one of zero size.
    EXPECT_FALSE(tw->find("terminal-drawer"));
    EXPECT_FALSE(tw->find("toast-stack"));

    auto shot = fs::temp_directory_path() / "ombrix_window_root.png";
    // Only the saving is checked; the picture is not compared with another.
    ASSERT_TRUE(tw->save_png(shot.string()));
}

TEST_F(RootFrameTest, ClosedSidebarsAndTerminalLeaveTheColumnAlone) {
    open();
    update([](AppWindow& win, auto&) {
        win.chrome->left_sidebar_open = false;
        win.chrome->right_sidebar_open = false;
    });
    EXPECT_FALSE(tw->find("left-sidebar"));
    EXPECT_FALSE(tw->find("left-sidebar-resizer"));
    EXPECT_FALSE(tw->find("right-sidebar"));
    EXPECT_FALSE(tw->find("right-sidebar-resizer"));
    // Sidebars and handles give back their whole width, so the column starts at 0 and spans 1280.
    // Its top and height stay as they were.
    EXPECT_EQ(tw->find("editor-column")->bounds, (ui::Bounds{{0, 40}, {1280, 780}}));
    EXPECT_EQ(tw->find("status-bar")->bounds.size.width, 1280);
}

TEST_F(RootFrameTest, TerminalDrawerHeightFollowsMaximisedFlag) {
    open();
    update([](AppWindow& win, auto&) {
        win.terminal->terminal_open = true;
        win.terminal->terminal_height = 300;
    });
    EXPECT_EQ(tw->find("terminal-drawer")->bounds.size.height, 300);
    update([](AppWindow& win, auto&) { win.terminal->terminal_expanded = true; });
    // The flag overrides the height while it is set. terminal_height itself must stay at 300,
    // since the drawer returns to it once the flag is cleared.
    EXPECT_EQ(tw->find("terminal-drawer")->bounds.size.height, 540);
    update([](AppWindow& win, auto&) { win.terminal->terminal_expanded = false; });
    EXPECT_EQ(tw->find("terminal-drawer")->bounds.size.height, 300);
}

TEST_F(RootFrameTest, GraphViewReplacesThePaneGroupOnly) {
    open();
    EXPECT_TRUE(tw->find("pane-group"));
    update([](AppWindow& win, auto&) { win.graph_view->show_graph_view = true; });
    // The board takes the place of the panes alone; the tabs, toolbar and status bar around them
    // must still be drawn.
    EXPECT_FALSE(tw->find("pane-group"));
    EXPECT_TRUE(tw->find("graph-board"));
    EXPECT_TRUE(tw->find("tab-strip"));
    EXPECT_TRUE(tw->find("top-toolbar"));
    EXPECT_TRUE(tw->find("status-bar"));
}

TEST_F(RootFrameTest, FourToastsLieAboveAnOpenDialog) {
    open();
    update([](AppWindow& win, auto& cx) {
        win.settings->settings_open = true;
        // Five toasts go in and four stay. Ids count from 1, so "note 0" with id 1 is the one
        // dropped, and ids 2 to 5 carry "note 1" to "note 4". The remainder keeps the kind within
        // 0 to 3, so the fifth toast reuses the first kind.
        for (int i = 0; i < 5; ++i)
            show_toast(win, "note " + std::to_string(i), static_cast<ToastKind>(i % 4), cx);
    });
    EXPECT_EQ(w().feedback->toasts.size(), 4u);
    EXPECT_EQ(w().feedback->toasts.front().message, "note 1");
    EXPECT_EQ(w().feedback->status_message, "note 4");
    EXPECT_FALSE(tw->find("toast-pill-1"));
    for (int id = 2; id <= 5; ++id) EXPECT_TRUE(tw->find("toast-pill-" + std::to_string(id))) << id;

    // Records are in paint order: the stack comes after the dialog.
    const auto& records = tw->window().element_records();
    // A stack that was not drawn leaves its index at 0, which can't be greater than the
    // backdrop's, so the check below fails then too.
    size_t backdrop = 0, stack = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].id == "settings-modal-backdrop") backdrop = i;
        if (records[i].id == "toast-stack") stack = i;
    }
    EXPECT_GT(stack, backdrop);
    auto stack_rec = tw->find("toast-stack");
    // The stack keeps 24 px from the right edge and 32 px from the bottom, which puts it 8 px
    // above the 24 px status bar.
    EXPECT_EQ(stack_rec->bounds.right(), 1280 - 24);
    EXPECT_EQ(stack_rec->bounds.bottom(), 820 - 32);
}

TEST_F(RootFrameTest, ToastsExpireThreeSecondsAfterTheyWereShown) {
    open();
    update([](AppWindow& win, auto& cx) { show_toast(win, "first", ToastKind::Success, cx); });
    tw->advance_clock(std::chrono::seconds(1));
    update([](AppWindow& win, auto& cx) { show_toast(win, "second", ToastKind::Error, cx); });
    // The first toast is now 2.999 s old and still there; the next millisecond completes its three
    // seconds.
    tw->advance_clock(std::chrono::milliseconds(1999));
    EXPECT_EQ(w().feedback->toasts.size(), 2u);
    tw->advance_clock(std::chrono::milliseconds(1));
    ASSERT_EQ(w().feedback->toasts.size(), 1u);
    EXPECT_EQ(w().feedback->toasts.front().message, "second");
    tw->draw();
    EXPECT_FALSE(tw->find("toast-pill-1"));
    // The second toast was shown at 1 s, so it ends at 4 s. Each toast has its own time, and a
    // later one does not extend an earlier one.
    tw->advance_clock(std::chrono::seconds(1));
    EXPECT_TRUE(w().feedback->toasts.empty());
    tw->draw();
    EXPECT_FALSE(tw->find("toast-stack"));
    // The status message is not tied to the toasts and stays after the last one has gone.
    EXPECT_EQ(w().feedback->status_message, "second");
}

TEST_F(RootFrameTest, DismissingTheMiddleToastKeepsTheOthersInOrder) {
    open();
    update([](AppWindow& win, auto& cx) {
        show_toast(win, "a", ToastKind::Info, cx);
        show_toast(win, "b", ToastKind::Error, cx);
        show_toast(win, "c", ToastKind::Warning, cx);
    });
    // Ids follow the order of showing, so id 2 is "b".
    ASSERT_TRUE(tw->click("dismiss-toast-2"));
    ASSERT_EQ(w().feedback->toasts.size(), 2u);
    EXPECT_EQ(w().feedback->toasts[0].message, "a");
    EXPECT_EQ(w().feedback->toasts[1].message, "c");
    // Dismissing a toast leaves the status message at the last text shown.
    EXPECT_EQ(w().feedback->status_message, "c");
    EXPECT_EQ(toast_look(ToastKind::Error, w().roles()).accent, w().roles().danger);
}

TEST_F(RootFrameTest, BackdropClosesTheDialogAndTheCardDoesNot) {
    open();
    update([](AppWindow& win, auto&) { win.shortcuts->shortcuts_open = true; });
    ASSERT_TRUE(tw->click("shortcuts-modal-card"));
    EXPECT_TRUE(w().shortcuts->shortcuts_open);
    // This point lies beside the card, where the left sidebar is drawn; the backdrop covers it and
    // takes the click.
    ASSERT_TRUE(tw->click_at({20, 300}));
    EXPECT_FALSE(w().shortcuts->shortcuts_open);
}
}  // namespace root_frame_test
