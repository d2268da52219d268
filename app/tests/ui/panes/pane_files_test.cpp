// What each pane and each tab holds survives a restart, a moved vault and
// files deleted from another pane: a pane never writes back a deleted
// note, each pane shows its own active tab after a restart, and tabs name
// their files relative to the vault.

#include <algorithm>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::pane_files_test {
namespace {

// Checks panes and tabs against the files on disk, through deleting a note, restarting and moving
// the vault folder. Commands run inside update(), and w().doc shows the active pane's file, which
// is compared with that pane's own tab list. State passes from one window to the next only through
// the saved state file, so it has to be flushed before the window is opened again.
class PaneFilesTest : public WindowFixture {
protected:
    void open_path(const fs::path& path) {
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, path, vault::NodeType::Other, cx);
        });
    }
    workspace::Uuid active() { return w().panes->workspace.active_pane_id; }
    workspace::Uuid other() { return w().panes->workspace.other_pane_ids(active()).front(); }
    // Covers the active pane only and leaves out tabs without a file. A position in this list is
    // therefore a tab index only as long as the pane holds nothing but file tabs.
    std::vector<fs::path> tab_paths() {
        std::vector<fs::path> out;
        for (const auto& tab : w().panes->workspace.active_pane()->items)
            if (const fs::path* file = tab.kind.file_path()) out.push_back(*file);
        return out;
    }
    // The flush comes first so that the state file has the latest tabs and panes when open() reads
    // it back.
    void restart() {
        update([](AppWindow& win, auto&) { flush_app_state(win); });
        open();
    }
};

TEST_F(PaneFilesTest, ANoteDeletedWhileOpenInTheOtherPaneIsNeverWrittenBack) {
    open();
    const fs::path alpha = w().vault.root() / "Alpha.md";
    const fs::path beta = w().vault.root() / "Beta.md";
    open_path(alpha);
    const workspace::Uuid left = active();
    update([](AppWindow& win, auto& cx) {
        split_active_pane(win, workspace::SplitDirection::Horizontal, cx);
    });
    open_path(beta);
    // Deleted while Beta is active, so the left pane, which still shows Alpha, is not the one in
    // front when its file goes.
    update([&](AppWindow& win, auto& cx) { execute_delete_path(win, alpha, cx); });
    ASSERT_FALSE(fs::exists(alpha));

    update([&](AppWindow& win, auto& cx) {
        focus_pane(win, left, cx);
        win.doc->is_editing = true;
    });
    ASSERT_EQ(w().doc->path, alpha);
    // Gives the save something to write, so its refusal below cannot be put down to an unchanged
    // note.
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        e.replace_text_in_range(ByteRange{0, 0}, "Edited. ", ecx);
    });
    update([](AppWindow& win, auto& cx) { EXPECT_FALSE(save_current_note(win, cx)); });
    EXPECT_FALSE(fs::exists(alpha)) << "the deleted note came back";
    // Must be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(w().feedback->toasts.empty());
    EXPECT_EQ(w().feedback->toasts.back().kind, ToastKind::Error);
}

TEST_F(PaneFilesTest, AfterARestartEachPaneShowsItsOwnActiveTab) {
    open();
    const fs::path alpha = w().vault.root() / "Alpha.md";
    const fs::path beta = w().vault.root() / "Beta.md";
    open_path(alpha);
    update([](AppWindow& win, auto& cx) {
        split_active_pane(win, workspace::SplitDirection::Horizontal, cx);
    });
    open_path(beta);
    restart();
    ASSERT_EQ(w().panes->workspace.center_panes.pane_count(), 2u);
    // Which pane comes up first is not assumed; the path is kept to prove that the other pane
    // shows a different file.
    const fs::path shown_first = w().doc->path;
    update([&](AppWindow& win, auto& cx) { focus_pane(win, other(), cx); });
    const workspace::TabItem* tab = w().panes->workspace.active_pane()->active_item();
    ASSERT_TRUE(tab && tab->kind.file_path());
    EXPECT_EQ(w().doc->path, *tab->kind.file_path()) << "the pane shows its own tab";
    EXPECT_NE(w().doc->path, shown_first);
    update([&](AppWindow& win, auto& cx) { focus_pane(win, other(), cx); });
    // Looked up again because the active pane has changed; the earlier pointer belongs to the
    // other pane's tab.
    tab = w().panes->workspace.active_pane()->active_item();
    ASSERT_TRUE(tab && tab->kind.file_path());
    EXPECT_EQ(w().doc->path, *tab->kind.file_path());
}

TEST_F(PaneFilesTest, TabsFollowAMovedVaultAndAnOpenFileGoesToItsTab) {
    write_text(vault_dir / "Sub" / "Gamma.md", "# Gamma\n");
    open();
    open_path(w().vault.root() / "Beta.md");
    open_path(w().vault.root() / "Sub" / "Gamma.md");
    open_path(w().vault.root() / "Alpha.md");
    // Writes the state out so that the file can be read while the window is still open.
    update([](AppWindow& win, auto&) { flush_app_state(win); });
    const std::string state = read_text(vault_dir / ".ombrix_state.json");
    // Neither test alone is enough: the full path must be absent, and the relative one, checked
    // next, must be there.
    EXPECT_EQ(state.find((w().vault.root() / "Beta.md").string()), std::string::npos)
        << "tab paths are saved relative to the vault";
    EXPECT_NE(state.find("Sub/Gamma.md"), std::string::npos);
    // The window is closed before the folder is renamed, so it no longer works on the old place.
    close();

    const fs::path moved = dir / "moved vault";
    fs::rename(vault_dir, moved);
    // The fixture must be pointed at the new folder before open(), which would otherwise look
    // where the vault used to be.
    vault_dir = moved;
    open();
    const fs::path root = w().vault.root();
    const std::vector<fs::path> tabs = tab_paths();
    ASSERT_FALSE(tabs.empty());
    for (const fs::path& tab : tabs) {
        EXPECT_TRUE(fs::exists(tab)) << tab;
        // rfind with position 0 can match only at the very start, so a result of 0 means the tab
        // path begins with the new root.
        EXPECT_EQ(tab.string().rfind(root.string(), 0), 0u) << tab;
    }
    // Clicking a tab opens its file; opening a file that has a tab goes to it.
    for (const fs::path& file : {root / "Sub" / "Gamma.md", root / "Beta.md"}) {
        const auto it = std::find(tabs.begin(), tabs.end(), file);
        ASSERT_NE(it, tabs.end()) << file;
        update([&](AppWindow& win, auto& cx) {
            // The position in tabs serves as the tab index, which works here because the tabs
            // opened were all files.
            switch_tab(win, static_cast<size_t>(it - tabs.begin()), cx);
        });
        EXPECT_EQ(w().doc->path, file);
        open_path(file);
        // The same paths in the same order: opening a file that has a tab neither adds one nor
        // moves any.
        EXPECT_EQ(tab_paths(), tabs) << "no second tab";
    }
}

}  // namespace
}  // namespace ombrix::app::testing::pane_files_test
