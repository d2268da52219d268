// Commands act on the note as the user sees it, unsaved edits included:
// Duplicate copies them, the snapshot dialog compares against them, and
// "Snapshot: Create" takes no snapshot when they cannot be saved first.

#include <sys/stat.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/vault/snapshots.hpp"
#include "ui/dialogs/snapshots/snapshot_ops.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::commands_see_edits_test {
namespace {

// start() opens Alpha for editing, and edit() then leaves it with text that is not yet on disk.
class CommandsSeeEditsTest : public WindowFixture {
protected:
    // Built from the vault's root, so it is set after open() and can be compared with the paths
    // the window reports.
    fs::path alpha;

    void start() {
        open();
        // English is chosen because a test looks for English words in the status.
        update([](AppWindow& win, auto& cx) { set_locale_code(win, "en-US", cx); });
        alpha = w().vault.root() / "Alpha.md";
        update([&](AppWindow& win, auto& cx) {
            open_note(win, alpha, cx);
            win.doc->is_editing = true;
        });
    }
    // Inserts at the very start of the note, so starts_with can find the words. The assertion ends
    // just this helper and not the calling test, though the test still fails.
    void edit(std::string_view words) {
        w().update_editor(w().doc->editor, *app, [&](MarkdownEditor& e, EditorContext& ecx) {
            e.replace_text_in_range(ByteRange{0, 0}, words, ecx);
        });
        tw->draw();
        ASSERT_TRUE(w().doc->note_dirty);
    }
};

TEST_F(CommandsSeeEditsTest, DuplicateCopiesTheUnsavedEdits) {
    start();
    edit("Unsaved words. ");
    fs::path copy;
    update([&](AppWindow& win, auto& cx) { ASSERT_TRUE(duplicate_target(win, alpha, cx)); });
    // The copy is opened after the command, so the document's path names it. If it were still
    // alpha, the check below would read the original.
    copy = w().doc->path;
    ASSERT_NE(copy, alpha);
    EXPECT_TRUE(read_text(copy).starts_with("Unsaved words. ")) << read_text(copy);
    // The edits are saved to the original as well.
    EXPECT_TRUE(read_text(alpha).starts_with("Unsaved words. "));
}

TEST_F(CommandsSeeEditsTest, TheSnapshotDiffComparesWithTheEditorsText) {
    start();
    // Taken before the edit, so the added line is the difference between snapshot and note.
    ASSERT_TRUE(vault::create_snapshot_at(w().vault, alpha, "manual", 1700000000));
    edit("Unsaved line\n");
    update([&](AppWindow& win, auto& cx) {
        win.snapshots->snapshot_modal_open = true;
        select_snapshot(win, vault::list_snapshots(win.vault, alpha).front().id, cx);
    });
    ASSERT_TRUE(w().snapshots->diff_rows);
    bool shown = false;
    // The expected row has the note's kind and a "- " mark: the line is in the editor's text and
    // not in the snapshot.
    for (const auto& row : *w().snapshots->diff_rows)
        shown |= row.kind == SnapshotDiffRow::Kind::Note && row.text == "- Unsaved line";
    EXPECT_TRUE(shown) << "the unsaved line is compared";
    EXPECT_TRUE(w().doc->note_dirty) << "comparing writes nothing";
}

TEST_F(CommandsSeeEditsTest, SnapshotCreateStopsWhenTheSaveFails) {
    start();
    edit("Unsaved. ");
    ::chmod(alpha.c_str(), 0444);
    // The read-only mode makes the save fail, which needs an ordinary user, as root may write
    // regardless of it. The mode is put back before the checks, so a failed check leaves no
    // read-only file behind.
    update([](AppWindow& win, auto& cx) { execute_command(win, "create_snapshot", nullptr, cx); });
    ::chmod(alpha.c_str(), 0644);
    // A snapshot taken in spite of the failed save would hold the old text from disk and not what
    // the user sees.
    EXPECT_TRUE(vault::list_snapshots(w().vault, alpha).empty()) << "no snapshot was taken";
    EXPECT_NE(w().feedback->status_message.find("saved first"), std::string::npos)
        << w().feedback->status_message;
}

}  // namespace
}  // namespace ombrix::app::testing::commands_see_edits_test
