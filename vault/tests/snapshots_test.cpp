/*
 * Checks the life of a note's snapshots: where they are stored, how they are named, and how they
 * are listed, compared, restored and marked. The path of the note selects the folder, while the
 * time and the text form the id that later calls use to find the file. Most tests pass a fixed
 * time to create_snapshot_at, which makes ids and order predictable. The vault is opened on a
 * temporary folder, and the same note path must be used throughout, because another path leads to
 * another folder.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>

#include "ombrix/core/siphash.hpp"
#include "ombrix/vault/snapshots.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace snapshots_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

// The hash covers the full path below the vault root, so a relative path has to be resolved first
// to reach the same folder. The note need not exist. Zero padding keeps the folder name at 16
// digits even for a small hash.
TEST(SnapshotsTest, FolderIsTheSipHashOfTheResolvedPath) {
    TempFolder dir;
    Vault vault = open_vault(dir);
    fs::path note = vault.root() / "notes/a.md";
    uint64_t hash = ombrix::core::siphash13(note.native());
    fs::path expected = vault.root() / ".snapshots" / fmt::format("{:016x}", hash);
    EXPECT_EQ(snapshots_dir_for(vault, note), expected);
    EXPECT_EQ(snapshots_dir_for(vault, "notes/a.md"), expected);
    EXPECT_EQ(snapshots_dir_for(vault, note).filename().native().size(), 16u);
}

// The hash part is the low half of the 64-bit value: of 14cd148dd407cd04 the last eight digits
// remain. The seconds are not padded, so time 0 gives an id that starts with "0_".
TEST(SnapshotsTest, IdIsSecondsAndEightHexDigitsOfTheContentHash) {
    // 1700000000 followed by "hello\n": SipHash-1-3 0x14cd148dd407cd04.
    EXPECT_EQ(snapshot_id(1700000000, "hello\n"), "1700000000_d407cd04");
    EXPECT_EQ(snapshot_id(1700000001, "hello\n").substr(0, 11), "1700000001_");
    EXPECT_NE(snapshot_id(1700000001, "hello\n"), snapshot_id(1700000000, "hello\n"));
    EXPECT_TRUE(std::regex_match(snapshot_id(0, ""), std::regex("0_[0-9a-f]{8}")));
}

TEST(SnapshotsTest, SameTextSameSecondIsOneSnapshot) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "v1\n");
    Vault vault = open_vault(dir);
    auto first = create_snapshot_at(vault, note, "手动快照", 1700000000);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->id, snapshot_id(1700000000, "v1\n"));
    EXPECT_EQ(first->title, "1700000000_手动快照");
    EXPECT_EQ(first->label, "手动快照");
    EXPECT_EQ(first->timestamp, 1700000000u);
    EXPECT_EQ(first->size, 3u);
    EXPECT_EQ(first->path, snapshots_dir_for(vault, note) / (first->id + ".snapshot"));
    // Same second and same text give the same id and therefore the same file. The label has no
    // part in the id: without one the returned entry is called 自动快照, but no second file appears.
    auto second = create_snapshot_at(vault, note, std::nullopt, 1700000000);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(second->label, "自动快照");
    EXPECT_EQ(second->title, "1700000000_自动快照");
    auto listed = list_snapshots(vault, note);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, first->id);
    // The label given at creation is only in the returned value. A listing rebuilds its entries
    // from the files and shows a general label, with the id in the title.
    EXPECT_EQ(listed[0].label, "历史版本");
    EXPECT_EQ(listed[0].title, "快照 " + first->id);
    EXPECT_EQ(listed[0].size, 3u);
    EXPECT_EQ(listed[0].timestamp, 1700000000u);
}

// The snapshots are made out of time order, so the listing has to sort them. Of the five extra
// files, the one ending in .bak and the one with the upper-case extension are left out, which
// gives six entries.
TEST(SnapshotsTest, ListingIsNewestFirstAndFiltersNames) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "text\n");
    Vault vault = open_vault(dir);
    EXPECT_TRUE(list_snapshots(vault, note).empty());
    ASSERT_TRUE(create_snapshot_at(vault, note, std::nullopt, 100).has_value());
    ASSERT_TRUE(create_snapshot_at(vault, note, std::nullopt, 300).has_value());
    ASSERT_TRUE(create_snapshot_at(vault, note, std::nullopt, 200).has_value());
    fs::path folder = snapshots_dir_for(vault, note);
    dir.write(folder / "notes.snapshot", "x");
    dir.write(folder / "+250_abc.snapshot", "x");
    dir.write(folder / "a_1.snapshot.bak", "x");
    dir.write(folder / "1_x.SNAPSHOT", "x");
    dir.write(folder / "99999999999999999999999_x.snapshot", "x");
    auto listed = list_snapshots(vault, note);
    std::vector<std::string> ids;
    for (const auto& s : listed) ids.push_back(s.id);
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids[0].substr(0, 4), "300_");
    // A leading plus sign is accepted as part of the number, so this entry counts as 250 and falls
    // between 300 and 200.
    EXPECT_EQ(ids[1], "+250_abc");
    EXPECT_EQ(ids[2].substr(0, 4), "200_");
    EXPECT_EQ(ids[3].substr(0, 4), "100_");
    // Timestamp 0 (unparsable or overflowing) sorts last.
    EXPECT_EQ(listed[4].timestamp, 0u);
    EXPECT_EQ(listed[5].timestamp, 0u);
    std::vector<std::string> last{ids[4], ids[5]};
    // Both entries have timestamp 0, so the test sorts them itself and does not depend on their
    // order in the listing.
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<std::string>{"99999999999999999999999_x", "notes"}));
}

TEST(SnapshotsTest, DiffComparesLinesByPosition) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "a\r\nb\n");
    Vault vault = open_vault(dir);
    auto snap = create_snapshot_at(vault, note, std::nullopt, 5);
    ASSERT_TRUE(snap.has_value());
    EXPECT_EQ(diff_snapshot(vault, note, snap->id).value(), "  a\n  b\n");
    dir.write("a.md", "a\nx\nb\n");
    EXPECT_EQ(diff_snapshot(vault, note, snap->id).value(), "  a\n- b\n+ x\n+ b\n");
    dir.write("a.md", "");
    EXPECT_EQ(diff_snapshot(vault, note, snap->id).value(), "- a\n- b\n");
    EXPECT_FALSE(diff_snapshot(vault, note, "1_deadbeef").has_value());
    // Against the text an editor holds, whatever the file says.
    EXPECT_EQ(diff_snapshot_with(vault, note, snap->id, "a\nb\n").value(), "  a\n  b\n");
    EXPECT_EQ(diff_snapshot_with(vault, note, snap->id, "a\nunsaved\n").value(),
              "  a\n- b\n+ unsaved\n");
    EXPECT_FALSE(diff_snapshot_with(vault, note, "1_deadbeef", "a\n").has_value());
}

TEST(SnapshotsTest, RestoreWritesTheNoteAndKeepsTheSnapshot) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "old text\n");
    Vault vault = open_vault(dir);
    auto snap = create_snapshot_at(vault, note, std::nullopt, 7);
    ASSERT_TRUE(snap.has_value());
    // The new text is written through the vault, so the restore has to replace both the file and
    // what the vault hands out from its cache. A stale cache entry would still return "new text".
    ASSERT_TRUE(vault.write_raw(note, "new text\n").has_value());
    auto restored = restore_snapshot(vault, note, snap->id);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(*restored, "old text\n");
    EXPECT_EQ(dir.read("a.md"), "old text\n");
    EXPECT_EQ(vault.read_cached_note(note)->raw(), "old text\n");
    EXPECT_TRUE(fs::exists(snap->path));
    // Restoring takes no snapshot of the replaced text by itself; a caller that wants such a copy
    // has to create it beforehand.
    EXPECT_EQ(list_snapshots(vault, note).size(), 1u);
}

TEST(SnapshotsTest, RestoreWithAMissingOrUnsafeIdFails) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "text\n");
    // This file lies in the vault root, which is exactly where "../../secret" leads from
    // .snapshots and the hash folder below it. The id must be answered like a missing snapshot, in
    // restore and in diff alike.
    dir.write("secret.snapshot", "outside\n");
    Vault vault = open_vault(dir);
    auto missing = restore_snapshot(vault, note, "1_00000000");
    ASSERT_FALSE(missing.has_value());
    fs::path file = snapshots_dir_for(vault, note) / "1_00000000.snapshot";
    EXPECT_EQ(missing.error().message(),
              fmt::format("Snapshot file not found: \"{}\"", file.string()));
    // An id never names a file outside the note's snapshot folder.
    auto escape = restore_snapshot(vault, note, "../../secret");
    ASSERT_FALSE(escape.has_value());
    EXPECT_TRUE(escape.error().message().starts_with("Snapshot file not found: "));
    EXPECT_FALSE(diff_snapshot(vault, note, "../../secret").has_value());
    EXPECT_EQ(dir.read("a.md"), "text\n");
}

TEST(SnapshotsTest, CreateFailsForAMissingNoteAndRenamedNotesLoseTheirList) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "text\n");
    Vault vault = open_vault(dir);
    auto missing = create_snapshot_at(vault, "gone.md", std::nullopt, 1);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), fmt::format("Failed to read note for snapshot: \"{}\"",
                                                     (vault.root() / "gone.md").string()));
    // The note is read before anything is created, so a failed call leaves no empty snapshot
    // folder behind.
    EXPECT_FALSE(fs::exists(vault.root() / ".snapshots"));
    ASSERT_TRUE(create_snapshot(vault, note, "x").has_value());
    fs::rename(note, vault.root() / "b.md");
    // The folder depends on the path, so b.md hashes to a different one and starts with an empty
    // list. The old path still lists its snapshot although no note is there any more.
    EXPECT_TRUE(list_snapshots(vault, vault.root() / "b.md").empty());
    EXPECT_EQ(list_snapshots(vault, note).size(), 1u);
}
TEST(SnapshotsTest, TheCopyBeforeARestoreIsMarkedBesideItsFile) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "v1\n");
    Vault vault = open_vault(dir);
    auto mine = create_snapshot_at(vault, note, "手动快照", 100);
    auto safety = create_snapshot_at(vault, note, "回滚前自动快照", 200);
    ASSERT_TRUE(mine && safety);
    // Marking is a separate step after creation. The label passed to create_snapshot_at would be
    // lost in a listing, so only the marker lets the list tell this copy from an ordinary one.
    ASSERT_TRUE(mark_snapshot_before_restore(vault, note, safety->id));
    auto listed = list_snapshots(vault, note);
    // The marker is no snapshot of its own.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, safety->id);
    EXPECT_TRUE(listed[0].before_restore);
    EXPECT_EQ(listed[0].label, "恢复前自动备份");
    EXPECT_FALSE(listed[1].before_restore);
    EXPECT_EQ(listed[1].label, "历史版本");
    // The snapshot file itself is unchanged.
    EXPECT_EQ(dir.read(safety->path), "v1\n");
    // An empty id, a parent folder and an id with a slash are no plain file names, so marking has
    // to report failure for them.
    for (const char* bad : {"", "..", "a/b"}) {
        EXPECT_FALSE(mark_snapshot_before_restore(vault, note, bad)) << bad;
    }
}

}  // namespace snapshots_test
