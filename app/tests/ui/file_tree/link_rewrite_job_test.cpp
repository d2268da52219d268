#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/window_fixture.hpp"
#include "ui/file_tree/rename_through_dialog.hpp"

namespace link_rewrite_job_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

class LinkRewriteJobTest : public WindowFixture {
protected:
    // Renames `from` to `name` through the rename dialog, leaving the
    // background pool to run.
    void rename(const fs::path& from, const std::string& name) {
        update([&](AppWindow& win, auto& cx) { rename_through_dialog(win, from, name, cx); });
    }
};

// The note the window shows is rewritten before the rename returns, so its
// editor never holds the old link; the other notes follow from the
// background, and the status bar then counts them all.
TEST_F(LinkRewriteJobTest, TheShownNoteAtOnceAndTheRestInTheBackground) {
    write_text(vault_dir / "Target.md", "# Target\n");
    write_text(vault_dir / "Shown.md", "See [[Target]].\n");
    write_text(vault_dir / "Other.md", "See [[Target]].\n");
    open();
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, vault_dir / "Shown.md", vault::NodeType::Markdown, cx);
    });
    rename(vault_dir / "Target.md", "Aim.md");
    EXPECT_EQ(read_text(vault_dir / "Shown.md"), "See [[Aim]].\n");
    EXPECT_EQ(w().doc->raw_text, "See [[Aim]].\n");
    tw->run_until_parked();
    EXPECT_EQ(read_text(vault_dir / "Other.md"), "See [[Aim]].\n");
    EXPECT_EQ(w().feedback->status_message, "已重命名并同步 2 处双链");
    EXPECT_FALSE(w().tree->link_rewrite);
}

// A rename that comes while the links of the one before are still being
// written waits for them: it must find the links by what they now say.
TEST_F(LinkRewriteJobTest, ARenameBeforeTheLastOneIsWrittenFollowsIt) {
    write_text(vault_dir / "Target.md", "# Target\n");
    for (const char* name : {"A.md", "B.md", "Sub/C.md"}) {
        write_text(vault_dir / name, "See [[Target]] and [[Target#Target|there]].\n");
    }
    open();
    rename(vault_dir / "Target.md", "Aim.md");
    rename(vault_dir / "Aim.md", "Goal.md");
    tw->run_until_parked();
    for (const char* name : {"A.md", "B.md", "Sub/C.md"}) {
        EXPECT_EQ(read_text(vault_dir / name), "See [[Goal]] and [[Goal#Target|there]].\n") << name;
    }
    EXPECT_EQ(w().feedback->status_message, "已重命名并同步 3 处双链");
}

// A note shown in the pane that is not active is drawn from what the pane
// kept of it: that copy takes the rewritten links too, not only the file.
TEST_F(LinkRewriteJobTest, ThePaneNotActiveShowsTheRewrittenLinks) {
    write_text(vault_dir / "Target.md", "# Target\n");
    write_text(vault_dir / "Left.md", "See [[Target]].\n");
    open();
    update([&](AppWindow& win, auto& cx) {
        open_file_by_path_internal(win, vault_dir / "Left.md", vault::NodeType::Markdown, cx);
        split_active_pane(win, workspace::SplitDirection::Horizontal, cx);
        open_file_by_path_internal(win, vault_dir / "Beta.md", vault::NodeType::Markdown, cx);
    });
    rename(vault_dir / "Target.md", "Aim.md");
    tw->run_until_parked();
    const PaneSnapshot* left = nullptr;
    for (const auto& [id, snapshot] : w().panes->pane_snapshots) {
        if (snapshot.path == vault_dir / "Left.md") left = &snapshot;
    }
    ASSERT_TRUE(left);
    EXPECT_EQ(left->text, "See [[Aim]].\n");
    ASSERT_FALSE(left->document.blocks.empty());
    EXPECT_EQ(left->document.blocks.front().text, "See [[Aim]].");
}

// The Links tab of the renamed note lists the lines that link to it once
// the notes written in the background have landed, not the lists read
// while they still named the old file.
TEST_F(LinkRewriteJobTest, TheLinksTabFollowsTheNotesWrittenInTheBackground) {
    write_text(vault_dir / "Target.md", "# Target\n");
    write_text(vault_dir / "One.md", "See [[Target]].\n");
    write_text(vault_dir / "Two.md", "Also [[Target|that]].\n");
    open();
    update([&](AppWindow& win, auto& cx) {
        win.chrome->right_sidebar_open = true;
        win.right_sidebar->right_panel_tab = RightPanelTab::Links;
        open_file_by_path_internal(win, vault_dir / "Target.md", vault::NodeType::Markdown, cx);
    });
    ASSERT_EQ(w().right_sidebar->backlink_mentions.size(), 2u);
    rename(vault_dir / "Target.md", "Aim.md");
    tw->run_until_parked();
    for (int i = 0; i < 6 && tw->window().needs_frame(); ++i) tw->draw();
    EXPECT_EQ(w().right_sidebar->backlink_mentions.size(), 2u);
}

// A line of the open note's backlinks that also linked to the renamed file
// is shown as it now reads.
TEST_F(LinkRewriteJobTest, ABacklinkLineShowsTheRewrittenLink) {
    write_text(vault_dir / "Target.md", "# Target\n");
    write_text(vault_dir / "Alpha.md", "Links to [[Beta]] and [[Target]].\n");
    open();
    update([&](AppWindow& win, auto& cx) {
        win.chrome->right_sidebar_open = true;
        win.right_sidebar->right_panel_tab = RightPanelTab::Links;
        open_file_by_path_internal(win, vault_dir / "Beta.md", vault::NodeType::Markdown, cx);
    });
    ASSERT_EQ(w().right_sidebar->backlink_mentions.size(), 1u);
    rename(vault_dir / "Target.md", "Aim.md");
    tw->run_until_parked();
    for (int i = 0; i < 6 && tw->window().needs_frame(); ++i) tw->draw();
    ASSERT_EQ(w().right_sidebar->backlink_mentions.size(), 1u);
    EXPECT_EQ(w().right_sidebar->backlink_mentions[0].text, "Links to [[Beta]] and [[Aim]].");
}

}  // namespace
}  // namespace link_rewrite_job_test
