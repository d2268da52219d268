// Files the program keeps for itself: a link at their name is moved aside,
// never followed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ombrix/core/kept_file.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::core::kept_file_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;

// One kind of link to plant at the name of a kept file; the name labels the failing round.
struct LinkCase {
    const char* name;
    const char* target;  // as written in the link at "vault/.state.json"
};

// A link to a file outside the vault, to a note, and one naming nothing.
const LinkCase kLinkCases[] = {
    {"outside file", "../outside/.bashrc"},
    {"absolute outside file", ""},  // filled with the absolute path
    {"note", "notes/a.md"},
    {"dangling", "../outside/missing"},
};

// Tests that loop over the links delete the vault at the start of each round, so the numbering of
// moved links begins at link-1 again.
class KeptFileLinks : public ::testing::Test {
protected:
    // The queue of moved links is the process's: leave it empty.
    void TearDown() override { (void)take_moved_kept_links(); }
    // The files come first because writing the note also creates the vault folder, which the link
    // needs. The absolute target depends on the temporary folder, so it can be filled in only at
    // run time.
    void plant(const LinkCase& c) {
        dir.write("outside/.bashrc", "export A=1\n");
        dir.write("vault/notes/a.md", "# note\n");
        std::string target = c.target;
        if (target.empty()) target = (dir.path() / "outside/.bashrc").string();
        fs::create_symlink(target, vault() / ".state.json");
    }
    void expect_untouched() {
        EXPECT_EQ(dir.read("outside/.bashrc"), "export A=1\n");
        EXPECT_EQ(dir.read("vault/notes/a.md"), "# note\n");
        // A write that followed the dangling link would create this file.
        EXPECT_FALSE(fs::exists(dir.path() / "outside/missing"));
        EXPECT_TRUE(fs::is_symlink(vault() / ".state.json.link-1"));
    }
    fs::path vault() const { return dir.path() / "vault"; }
    TempFolder dir;
};

TEST_F(KeptFileLinks, ReadMovesTheLinkAsideAndReadsNothing) {
    for (const auto& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path() / "vault");
        (void)take_moved_kept_links();
        plant(c);
        auto read = read_kept_file(vault(), ".state.json");
        // The link counts as no file at all, so the caller gets NotFound even where the target
        // exists and could be read.
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind(), ErrorKind::NotFound);
        EXPECT_NE(read.error().message().find("symbolic link"), std::string::npos);
        // symlink_status looks at the entry itself. Without it a dangling link still in place
        // would look like a free name.
        EXPECT_FALSE(fs::exists(fs::symlink_status(vault() / ".state.json")));
        expect_untouched();
        // Taking the list also empties it, so exactly one entry shows that this read queued its
        // move once.
        auto moved = take_moved_kept_links();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].from, vault() / ".state.json");
        EXPECT_EQ(moved[0].to, vault() / ".state.json.link-1");
    }
}

TEST_F(KeptFileLinks, WriteMovesTheLinkAsideAndWritesInItsPlace) {
    for (const auto& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path() / "vault");
        plant(c);
        ASSERT_TRUE(write_kept_file(vault(), ".state.json", "{}").has_value());
        // The name must now hold a plain file; a link here would mean the text went to the target.
        EXPECT_FALSE(fs::is_symlink(vault() / ".state.json"));
        EXPECT_EQ(dir.read("vault/.state.json"), "{}");
        expect_untouched();
    }
}

TEST(KeptFile, ReadsAndWritesPlainFiles) {
    TempFolder dir;
    const fs::path vault = dir.path() / "vault";
    (void)take_moved_kept_links();
    // Neither the vault nor the folders under it exist yet; the read reports that as NotFound and
    // the write below creates them.
    auto missing = read_kept_file(vault, ".plugins/.cache/c.json");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
    ASSERT_TRUE(write_kept_file(vault, ".plugins/.cache/c.json", "one").has_value());
    EXPECT_EQ(read_kept_file(vault, ".plugins/.cache/c.json").value_or(""), "one");
    // An absolute path inside the vault names the same file as the relative one.
    ASSERT_TRUE(write_kept_file(vault, vault / ".plugins/.cache/c.json", "two").has_value());
    EXPECT_EQ(read_kept_file(vault, ".plugins/.cache/c.json").value_or(""), "two");
    EXPECT_TRUE(take_moved_kept_links().empty());
}

TEST_F(KeptFileLinks, CopyRefusesALinkedSourceAndMovesALinkedTargetAside) {
    for (const auto& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path() / "vault");
        plant(c);
        // The link as the source: nothing is copied.
        EXPECT_FALSE(copy_kept_file(vault(), ".state.json", ".state.json.invalid").has_value());
        EXPECT_FALSE(fs::exists(fs::symlink_status(vault() / ".state.json.invalid")));
        // The link as the target: moved aside, the copy takes its name.
        fs::rename(vault() / ".state.json", vault() / ".state.json.link-1");
        // With the link parked under another name, a plain source file can take its place, and the
        // link then gets the name of the copy's target.
        dir.write("vault/.state.json", "{bad");
        fs::rename(vault() / ".state.json.link-1", vault() / ".state.json.invalid");
        ASSERT_TRUE(copy_kept_file(vault(), ".state.json", ".state.json.invalid").has_value());
        EXPECT_EQ(dir.read("vault/.state.json.invalid"), "{bad");
        // The aside name is built from the target's own name, so this link does not mix with those
        // moved from ".state.json".
        EXPECT_TRUE(fs::is_symlink(vault() / ".state.json.invalid.link-1"));
        EXPECT_EQ(dir.read("outside/.bashrc"), "export A=1\n");
        EXPECT_EQ(dir.read("vault/notes/a.md"), "# note\n");
    }
}

// The number goes up until a free name is found: link-1 is taken by a plain file here, so the link
// becomes link-2. Without the fixture's TearDown the test empties the queue itself.
TEST(KeptFile, AnExistingAsideNameIsNeverReplaced) {
    TempFolder dir;
    const fs::path vault = dir.path() / "vault";
    dir.write("vault/.state.json.link-1", "earlier");
    dir.write("vault/notes/a.md", "# note\n");
    fs::create_symlink("notes/a.md", vault / ".state.json");
    auto moved = move_kept_link_aside(vault, ".state.json");
    // There are two layers: the outer one says whether the call worked, the inner one whether
    // there was a link to move.
    ASSERT_TRUE(moved.has_value());
    ASSERT_TRUE(moved->has_value());
    EXPECT_EQ((*moved)->to, vault / ".state.json.link-2");
    EXPECT_EQ(dir.read("vault/.state.json.link-1"), "earlier");
    EXPECT_TRUE(fs::is_symlink(vault / ".state.json.link-2"));
    (void)take_moved_kept_links();
}

TEST(KeptFile, RefusesFoldersOutTooLargeFilesAndNonFiles) {
    TempFolder dir;
    const fs::path vault = dir.path() / "vault";
    dir.write("outside/.cache/c.json", "secret");
    dir.write("vault/big.json", std::string(100, 'x'));
    fs::create_directories(vault / ".plugins");
    // The link sits in ".plugins", so two steps up reach the folder that holds both the vault and
    // outside.
    fs::create_symlink("../../outside/.cache", vault / ".plugins/.cache");
    fs::create_directories(vault / "folder.json");
    (void)take_moved_kept_links();

    auto out = read_kept_file(vault, ".plugins/.cache/c.json");
    ASSERT_FALSE(out.has_value());
    // Only a link at the file's own name is moved aside. A linked folder on the way that leads out
    // of the vault is an error, and it stays in place, as the empty queue at the end confirms.
    EXPECT_EQ(out.error().kind(), ErrorKind::Invalid);
    EXPECT_FALSE(write_kept_file(vault, ".plugins/.cache/c.json", "x").has_value());
    EXPECT_EQ(dir.read("outside/.cache/c.json"), "secret");

    auto big = read_kept_file(vault, "big.json", {.max_bytes = 99});
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error().kind(), ErrorKind::Invalid);
    // The limit is inclusive: 100 bytes are refused at 99 and read at 100.
    EXPECT_EQ(read_kept_file(vault, "big.json", {.max_bytes = 100})->size(), 100u);
    EXPECT_FALSE(read_kept_file(vault, "folder.json").has_value());
    EXPECT_TRUE(take_moved_kept_links().empty());
}

}  // namespace
}  // namespace ombrix::core::kept_file_test
