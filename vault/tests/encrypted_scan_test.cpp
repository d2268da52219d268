// A vault opened without scanning for encrypted files answers from the disk
// until the caller's scan lands, and that scan never undoes a mark made
// while it ran.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault::encrypted_scan_test {
namespace {

using ombrix::testing::TempFolder;

const std::string kLocked = std::string("VTGE") + std::string(60, 'x');

PathSet scan(const fs::path& root) {
    std::vector<fs::path> found;
    (void)file_tree::scan_with_encrypted(root, &found);
    return PathSet(found.begin(), found.end());
}

TEST(EncryptedScanTest, PendingSetAnswersFromTheDiskThenTakesTheScan) {
    TempFolder dir;
    dir.write("plain.md", "text");
    dir.write("locked.md", kLocked);
    dir.write("later.md", kLocked);
    dir.write("unlocked.md", kLocked);
    auto opened = Vault::open(dir.path(), {.defer_encrypted_scan = true});
    ASSERT_TRUE(opened);
    Vault& v = *opened;
    EXPECT_TRUE(v.encrypted_scan_pending());
    EXPECT_EQ(v.encrypted_count(), 0u);
    EXPECT_TRUE(v.is_in_encrypted_set("locked.md"));
    EXPECT_FALSE(v.is_in_encrypted_set("plain.md"));

    // The scan runs; meanwhile the window encrypts one note and decrypts
    // another, after the scan saw them.
    PathSet found = scan(v.root());
    dir.write("plain.md", kLocked);
    v.add_encrypted("plain.md");
    dir.write("unlocked.md", "text");
    v.remove_encrypted("unlocked.md");
    EXPECT_TRUE(v.is_in_encrypted_set("plain.md"));
    EXPECT_FALSE(v.is_in_encrypted_set("unlocked.md"));

    ASSERT_TRUE(v.finish_encrypted_scan(v.tree_generation(), std::move(found)));
    EXPECT_FALSE(v.encrypted_scan_pending());
    const PathSet want{v.root() / "plain.md", v.root() / "locked.md", v.root() / "later.md"};
    EXPECT_EQ(v.encrypted_files(), want);
    // Landed: the set alone answers.
    dir.write("locked.md", "text now, but nobody said");
    EXPECT_TRUE(v.is_in_encrypted_set("locked.md"));
    // A second result is refused.
    EXPECT_FALSE(v.finish_encrypted_scan(v.tree_generation(), {}));
    EXPECT_EQ(v.encrypted_count(), 3u);
}

// A rescan of the tree (every file operation ends with one) reads no file
// for the set: it waits for the caller's scan of the new tree again, keeps
// the files it knew, and any other file answers from its own bytes.
TEST(EncryptedScanTest, ARescanLeavesTheSetToTheCallersScanAndRefusesAStaleOne) {
    TempFolder dir;
    dir.write("locked.md", kLocked);
    auto opened = Vault::open(dir.path(), {.defer_encrypted_scan = true});
    ASSERT_TRUE(opened);
    Vault& v = *opened;
    ASSERT_TRUE(v.finish_encrypted_scan(v.tree_generation(), scan(v.root())));
    const uint64_t generation = v.tree_generation();
    PathSet stale = scan(v.root());
    dir.write("new.md", kLocked);
    v.refresh_tree();
    EXPECT_TRUE(v.encrypted_scan_pending());
    EXPECT_EQ(v.encrypted_files(), PathSet{v.root() / "locked.md"});
    EXPECT_TRUE(v.is_in_encrypted_set("locked.md"));
    EXPECT_TRUE(v.is_in_encrypted_set("new.md"));
    EXPECT_FALSE(v.finish_encrypted_scan(generation, std::move(stale)));
    EXPECT_TRUE(v.encrypted_scan_pending());
    ASSERT_TRUE(v.finish_encrypted_scan(v.tree_generation(), scan(v.root())));
    EXPECT_EQ(v.encrypted_count(), 2u);
}

TEST(EncryptedScanTest, OpeningWithoutDeferringScansAtOnce) {
    TempFolder dir;
    dir.write("locked.md", kLocked);
    auto opened = Vault::open(dir.path());
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->encrypted_scan_pending());
    EXPECT_EQ(opened->encrypted_count(), 1u);
    // And every rescan too.
    dir.write("new.md", kLocked);
    opened->refresh_tree();
    EXPECT_FALSE(opened->encrypted_scan_pending());
    EXPECT_EQ(opened->encrypted_count(), 2u);
}

}  // namespace
}  // namespace ombrix::vault::encrypted_scan_test
