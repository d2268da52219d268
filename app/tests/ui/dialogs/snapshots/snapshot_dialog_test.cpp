/*
 * Checks the snapshot dialog, from the rows of its comparison to restoring a note. The diff text
 * made by the vault is turned into typed rows seen from the snapshot's side. The window tests
 * write a note, take snapshots by calling the vault directly, open the dialog, and compare rows,
 * files and messages. The order of writing and taking decides which text is the old one, so those
 * lines cannot be moved freely. A restore touches the file, the editor and the snapshot list
 * together, and an encrypted note refuses both new snapshots and restores.
 */
#include <fmt/format.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/vault/snapshots.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/password/password_state.hpp"
#include "ui/dialogs/snapshots/snapshot_ops.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/window_fixture.hpp"

namespace snapshot_dialog_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

using Kind = SnapshotDiffRow::Kind;

// The marks tell what a restore would do: the vault's "- old" becomes "+ old", a line that would
// come back, and "+ new" becomes "- new", a line that would go. The first line also loses its
// carriage return.
TEST(SnapshotDiffRows, MarksAreExchangedAndLineEndsDropped) {
    // The vault marks the snapshot's line "-" and the note's "+".
    EXPECT_EQ(snapshot_diff_rows("  same\r\n- old\n+ new\n- only old\n"),
              (std::vector<SnapshotDiffRow>{{Kind::Same, "  same"},
                                            {Kind::Snapshot, "+ old"},
                                            {Kind::Note, "- new"},
                                            {Kind::Snapshot, "+ only old"}}));
    // Empty text gives no rows at all, while a last line without a newline still gives one.
    EXPECT_TRUE(snapshot_diff_rows("").empty());
    EXPECT_EQ(snapshot_diff_rows("  a").size(), 1u);
}

class SnapshotDialogTest : public WindowFixture {
protected:
    // Only the path is set here. Each test writes the file itself before it opens the window.
    fs::path note = vault_dir / "Draft.md";

    // Sets the dialog's state directly: opens the note, raises the flag and selects the first
    // snapshot in the list, or none when the list is empty. A test may call it again, and the
    // choice is then made afresh.
    void open_dialog() {
        update([&](AppWindow& win, auto& cx) {
            open_note(win, note, cx);
            win.snapshots->snapshot_modal_open = true;
            auto list = vault::list_snapshots(win.vault, note);
            // The explicit optional gives both branches one type, which nullopt and a plain string
            // do not share.
            win.snapshots->selected_snapshot =
                list.empty() ? std::nullopt : std::optional<std::string>(list.front().id);
            cx.notify();
        });
        tw->draw();
    }
};

TEST_F(SnapshotDialogTest, ThreeLinesAgainstFiveShowTheSnapshotRowFirst) {
    write_text(note, "one\ntwo\nthree\nfour\nfive\n");
    open();
    {
        // The time is passed in, so the snapshot does not depend on the clock.
        auto made = vault::create_snapshot_at(w().vault, note, "手动快照", 1700000000);
        ASSERT_TRUE(made);
    }
    write_text(note, "one\nTWO\nthree\n");
    // Read afresh when opened, as after the watcher reported the change.
    w().vault.drop_cached(note);
    open_dialog();
    ASSERT_TRUE(w().snapshots->diff_rows);
    // The second line differs and gives two rows, the snapshot's before the note's. The lines four
    // and five exist only in the snapshot, so both carry a plus. That makes six rows from five
    // lines against three.
    EXPECT_EQ(*w().snapshots->diff_rows,
              (std::vector<SnapshotDiffRow>{{Kind::Same, "  one"},
                                            {Kind::Snapshot, "+ two"},
                                            {Kind::Note, "- TWO"},
                                            {Kind::Same, "  three"},
                                            {Kind::Snapshot, "+ four"},
                                            {Kind::Snapshot, "+ five"}}));
    ASSERT_TRUE(tw->find("snapshot-restore-btn"));
    for (const char* locale : {"zh-CN", "en-US"}) {
        update([&](AppWindow& win, auto& cx) {
            win.appearance->locale = locale;
            win.appearance->i18n.set_active_code(locale);
            cx.notify();
        });
        auto shot = fs::temp_directory_path() / fmt::format("ombrix_snapshots_{}.png", locale);
        ASSERT_TRUE(tw->save_png(shot.string()));
    }
    // Not read again per frame.
    const auto* rows = &*w().snapshots->diff_rows;
    tw->draw();
    EXPECT_EQ(&*w().snapshots->diff_rows, rows);
}

TEST_F(SnapshotDialogTest, CrlfEqualsLfAndCreateSelectsTheNewSnapshot) {
    write_text(note, "one\r\ntwo\r\n");
    open();
    open_dialog();
    // With no snapshot there is nothing to select, so the restore button is missing and a text
    // stands in place of the rows.
    EXPECT_TRUE(tw->find("snapshot-list-empty"));
    EXPECT_FALSE(tw->find("snapshot-restore-btn"));
    EXPECT_NE(tw->dump().find("无差异或尚未选择快照"), std::string::npos);

    ASSERT_TRUE(tw->click("snapshot-create-new-btn"));
    ASSERT_EQ(w().snapshots->snapshot_items.size(), 1u);
    EXPECT_EQ(w().snapshots->selected_snapshot, w().snapshots->snapshot_items[0].id);
    EXPECT_EQ(w().feedback->status_message, "已创建新快照");
    // Just saved: every line compares equal.
    for (const auto& row : *w().snapshots->diff_rows) EXPECT_EQ(row.kind, Kind::Same) << row.text;

    // A snapshot with CRLF ends equals the same text with LF ends.
    write_text(note, "one\r\ntwo\r\n");
    // Taken between the two writes, so the snapshot has CRLF ends and the note LF ends, and
    // nothing else differs.
    auto crlf = vault::create_snapshot_at(w().vault, note, "手动快照", 1500000000);
    ASSERT_TRUE(crlf);
    write_text(note, "one\ntwo\n");
    // This snapshot was made straight in the vault, past the dialog's own button, so it is
    // selected by its id here.
    update([&](AppWindow& win, auto& cx) { select_snapshot(win, crlf->id, cx); });
    ASSERT_TRUE(w().snapshots->diff_rows);
    EXPECT_EQ(*w().snapshots->diff_rows,
              (std::vector<SnapshotDiffRow>{{Kind::Same, "  one"}, {Kind::Same, "  two"}}));
}

// Pins down the order of a restore: the unsaved edit is saved, that text is copied into a new
// snapshot, and only then does the old text replace it. Any other order would lose the edit.
TEST_F(SnapshotDialogTest, RestoreSavesSnapshotsFirstAndCannotBeUndone) {
    write_text(note, "---\ntags: [a]\n---\nold body\n");
    open();
    ASSERT_TRUE(vault::create_snapshot_at(w().vault, note, "手动快照", 1600000000));
    write_text(note, "---\ntags: [a]\n---\nnew body\n");
    open_dialog();
    // An unsaved edit: saved and kept in the automatic snapshot.
    update([](AppWindow& win, auto&) { win.doc->is_editing = true; });
    w().update_editor(w().doc->editor, *app, [](MarkdownEditor& e, EditorContext& ecx) {
        // An empty range at the end of the text makes this an insertion.
        size_t end = e.content().size();
        e.replace_text_in_range(ByteRange{end, end}, "unsaved line\n", ecx);
    });
    tw->draw();
    ASSERT_TRUE(w().doc->note_dirty);

    ASSERT_TRUE(tw->click("snapshot-restore-btn"));
    EXPECT_FALSE(w().snapshots->snapshot_modal_open);
    EXPECT_EQ(read_text(note), "---\ntags: [a]\n---\nold body\n");
    // The editor holds only the body, while the file above also has the front matter.
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), "old body\n");
    EXPECT_FALSE(w().doc->note_dirty);
    EXPECT_EQ(w().feedback->status_message, "已成功回滚到历史版本");

    auto list = vault::list_snapshots(w().vault, note);
    // One is the snapshot made by hand, the other the copy taken by the restore itself.
    ASSERT_EQ(list.size(), 2u);
    // The copy is found by its content, so the test does not depend on the order of the list.
    auto safety = std::find_if(list.begin(), list.end(), [](const vault::SnapshotItem& s) {
        return read_text(s.path).find("unsaved line") != std::string::npos;
    });
    EXPECT_NE(safety, list.end());

    // Undo cannot go back past the restore.
    update([](AppWindow& win, auto& cx) {
        win.update_editor(win.doc->editor, cx.app(),
                          [](MarkdownEditor& e, EditorContext& ecx) { e.undo(ecx); });
    });
    EXPECT_EQ(w().editor_text(w().doc->editor, *app), "old body\n");
    // A save writes the front matter once.
    update([](AppWindow& win, auto& cx) {
        // Marked as changed by hand, so that the save has something to do although the text is the
        // same. Front matter joined on twice would show up in the file.
        win.doc->note_dirty = true;
        save_current_note(win, cx);
    });
    EXPECT_EQ(read_text(note), "---\ntags: [a]\n---\nold body\n");
}

// The note is written three times so that only the user's snapshot holds "first". After the
// restore the note reads "first" and the automatic copy holds "second", which tells the two apart.
TEST_F(SnapshotDialogTest, TheCopyTakenBeforeARestoreIsLabelled) {
    write_text(note, "second\n");
    open();
    // The user's own snapshot of an earlier text.
    write_text(note, "first\n");
    auto mine = vault::create_snapshot_at(w().vault, note, "手动快照", 1600000000);
    ASSERT_TRUE(mine);
    write_text(note, "second\n");
    open_dialog();
    ASSERT_TRUE(tw->click("snapshot-restore-btn"));
    ASSERT_EQ(read_text(note), "first\n");
    open_dialog();
    auto list = vault::list_snapshots(w().vault, note);
    ASSERT_EQ(list.size(), 2u);
    // Whichever of the two is not the user's own is the automatic copy, wherever it stands in the
    // list.
    const vault::SnapshotItem& safety = list[0].id == mine->id ? list[1] : list[0];
    EXPECT_EQ(read_text(safety.path), "second\n");
    struct Case {
        const char* locale;
        const char* safety_label;
        const char* own_label;
    } cases[] = {{"zh-CN", "恢复前自动备份", "历史版本"}, {"en-US", "Before restore", "Snapshot"}};
    for (const Case& c : cases) {
        update([&](AppWindow& win, auto& cx) {
            win.appearance->locale = c.locale;
            win.appearance->i18n.set_active_code(c.locale);
            cx.notify();
        });
        auto safety_row = tw->find("snap-item-" + safety.id);
        auto own_row = tw->find("snap-item-" + mine->id);
        ASSERT_TRUE(safety_row && own_row) << c.locale;
        EXPECT_NE(safety_row->text.find(c.safety_label), std::string::npos) << safety_row->text;
        // The automatic copy must not carry the ordinary label beside its own.
        EXPECT_EQ(safety_row->text.find("历史版本"), std::string::npos) << safety_row->text;
        EXPECT_NE(own_row->text.find(c.own_label), std::string::npos) << own_row->text;
    }
}

// The snapshot is taken while the note is still plain, so the dialog has one to select when a
// restore is tried on the encrypted note.
TEST_F(SnapshotDialogTest, EncryptedNotesAreRefused) {
    write_text(note, "secret words\n");
    open();
    ASSERT_TRUE(vault::create_snapshot_at(w().vault, note, "手动快照", 1600000000));
    update([&](AppWindow& win, auto& cx) {
        win.password->master_password = "pw";
        toggle_file_encryption(win, note, cx);
    });
    ASSERT_TRUE(w().vault.is_file_encrypted(note));
    open_dialog();
    // The note opens without asking, since the password is still held from encrypting it.
    ASSERT_EQ(w().doc->path, note);
    // The file's bytes and the number of snapshots are kept from before the attempts, and every
    // refusal is measured against them.
    const std::string before = read_text(note);
    const size_t snapshots = vault::list_snapshots(w().vault, note).size();
    ASSERT_TRUE(tw->click("snapshot-create-new-btn"));
    EXPECT_EQ(vault::list_snapshots(w().vault, note).size(), snapshots);
    EXPECT_NE(w().feedback->status_message.find("加密"), std::string::npos);
    // Either way of drawing the dialog is accepted here: the button is clicked only when it is
    // present. The direct call after it tries the restore without going through the button.
    if (tw->find("snapshot-restore-btn")) {
        ASSERT_TRUE(tw->click("snapshot-restore-btn"));
    }
    update([&](AppWindow& win, auto& cx) { restore_selected_snapshot(win, cx); });
    EXPECT_EQ(read_text(note), before);
    // The palette command refuses too.
    update([](AppWindow& win, auto& cx) { execute_command(win, "create_snapshot", nullptr, cx); });
    EXPECT_EQ(vault::list_snapshots(w().vault, note).size(), snapshots);
    EXPECT_TRUE(w().vault.is_file_encrypted(note));
}

}  // namespace
}  // namespace snapshot_dialog_test
