/*
 * Exercises the vault as a store: opening a folder, reading and writing through it, and keeping
 * the note cache, the file tree and the encrypted set in step with the disk. Files are changed
 * both through the vault and behind its back, since the two differ: cached text wins over the disk
 * until its entry is dropped, and the tree stays as scanned until a call updates it. The tree
 * generation is 1 after opening and rises with such an update, so tests read it to tell whether
 * one took place. Refusals are also checked for what they leave untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace vault_store_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

TEST(VaultStoreTest, OpeningAMissingFolderCreatesIt) {
    TempFolder dir;
    // Neither of the two levels exists yet, so opening has to create the parent as well.
    fs::path folder = dir.path() / "new" / "vault";
    auto vault = Vault::open(folder);
    ASSERT_TRUE(vault.has_value());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(vault->tree().children.empty());
    EXPECT_EQ(vault->tree_generation(), 1u);
    EXPECT_TRUE(vault->collect_files().empty());
    // The root itself belongs to the folder list, so even an empty vault yields one entry, while
    // the file list is empty.
    EXPECT_EQ(vault->collect_folders(), std::vector<fs::path>{vault->root()});
}

TEST(VaultStoreTest, OpeningFailsWhenTheFolderCannotBeCreated) {
    TempFolder dir;
    // A regular file stands where a parent folder would be needed, so creating the vault below it
    // fails whatever the permissions are.
    dir.write("file", "x");
    auto vault = Vault::open(dir.path() / "file" / "vault");
    ASSERT_FALSE(vault.has_value());
    EXPECT_EQ(vault.error().message(), "Failed to create vault directory at \"" +
                                           (dir.path() / "file/vault").string() + "\"");
    // The message names the folder; the underlying reason is carried separately in the causes.
    EXPECT_FALSE(vault.error().causes().empty());
}

TEST(VaultStoreTest, RootIsCanonical) {
    TempFolder dir;
    fs::create_directories(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "alias");
    // The path runs through a link and ends in a dot. The root has to be the real folder behind
    // both, not the spelling the caller used.
    auto vault = Vault::open(dir.path() / "alias" / ".");
    ASSERT_TRUE(vault.has_value());
    EXPECT_EQ(vault->root(), fs::canonical(dir.path() / "real"));
}

TEST(VaultStoreTest, ResolvePathKeys) {
    TempFolder dir;
    dir.write("notes/a.md", "hello");
    Vault vault = open_vault(dir);
    fs::path absolute = vault.root() / "notes/a.md";
    EXPECT_EQ(vault.resolve_path("notes/a.md"), absolute);
    EXPECT_EQ(vault.resolve_path(absolute), absolute);
    // The relative and the absolute form must lead to one cache entry. Two entries for one file
    // could hold different texts after a write through one of them.
    ASSERT_TRUE(vault.read_cached_note("notes/a.md").has_value());
    EXPECT_EQ(vault.cache_size(), 1u);
    ASSERT_TRUE(vault.read_cached_note(absolute).has_value());
    EXPECT_EQ(vault.cache_size(), 1u);
    // Paths are confined before use, so another spelling of the same file
    // inside the vault is the same key.
    ASSERT_TRUE(vault.read_cached_note("notes/../notes/a.md").has_value());
    EXPECT_EQ(vault.cache_size(), 1u);
}

// A file the user made read-only keeps its bytes: plain writes and the
// writes of encrypted notes alike are refused with the reason.
TEST(VaultStoreTest, AReadOnlyFileIsNeverReplaced) {
    TempFolder dir;
    const fs::path note = dir.write("locked.md", "keep me\n");
    Vault vault = open_vault(dir);
    // Neither mode has a write bit, and the second bars reading too. On POSIX a rename over a file
    // asks for write permission on the folder, not on the file, so the file's own mode has to be
    // respected separately.
    for (unsigned mode : {0444u, 0000u}) {
        fs::permissions(note, static_cast<fs::perms>(mode));
        // The calls run while the array is being built, so all three writes have been tried before
        // the first result is looked at.
        const std::pair<const char*, ombrix::core::VoidResult> writes[] = {
            {"write_raw", vault.write_raw(note, "lost")},
            {"save_encrypted_note", vault.save_encrypted_note(note, "lost", "pw")},
            {"encrypt_note_file", vault.encrypt_note_file(note, "pw")},
        };
        for (const auto& [name, written] : writes) {
            ASSERT_FALSE(written.has_value()) << name << " " << mode;
            EXPECT_EQ(written.error().kind(), ombrix::core::ErrorKind::PermissionDenied) << name;
            EXPECT_NE(written.error().full_message().find("read-only"), std::string::npos)
                << written.error().full_message();
        }
        // Owner access has to come back before the text is compared, because mode 0000 would keep
        // the test from reading the file.
        fs::permissions(note, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(dir.read("locked.md"), "keep me\n") << mode;
    }
    // Writable again, it is written.
    EXPECT_TRUE(vault.write_raw(note, "written").has_value());
    EXPECT_EQ(dir.read("locked.md"), "written");
}

TEST(VaultStoreTest, ReadsKeepBomAndLineEndings) {
    TempFolder dir;
    // The first three bytes are the UTF-8 byte order mark. It stays in both the raw text and the
    // body, which are equal here as the note has no front matter.
    std::string text = "\xEF\xBB\xBF# Title\r\nline\r\n";
    dir.write("bom.md", text);
    Vault vault = open_vault(dir);
    EXPECT_EQ(vault.read_raw("bom.md").value(), text);
    auto entry = vault.read_cached_note("bom.md").value();
    EXPECT_EQ(entry.raw(), text);
    EXPECT_EQ(entry.body(), text);
}

TEST(VaultStoreTest, CachedTextWinsUntilTheChangeIsPolled) {
    TempFolder dir;
    dir.write("a.md", "old");
    Vault vault = open_vault(dir);
    EXPECT_EQ(vault.read_raw("a.md").value(), "old");
    EXPECT_EQ(vault.cache_size(), 0u);  // read_raw never fills the cache
    ASSERT_TRUE(vault.read_cached_note("a.md").has_value());
    // This write goes past the vault while the note is cached. Nothing has polled for changes, so
    // both ways of reading still answer with the old text, read_raw included.
    dir.write("a.md", "new on disk");
    EXPECT_EQ(vault.read_raw("a.md").value(), "old");
    EXPECT_EQ(vault.read_cached_note("a.md")->raw(), "old");
}

TEST(VaultStoreTest, ReadErrorsNameThePath) {
    TempFolder dir;
    // These bytes begin with the mark of an encrypted file and are not valid UTF-8, so they cannot
    // be taken for note text.
    dir.write("secret.md", std::string("VTGE\x01\xff\xfe", 7));
    Vault vault = open_vault(dir);
    for (const char* name : {"missing.md", "secret.md"}) {
        auto result = vault.read_cached_note(name);
        ASSERT_FALSE(result.has_value()) << name;
        EXPECT_EQ(result.error().message(),
                  "Failed to read file at \"" + (vault.root() / name).string() + "\"");
        EXPECT_FALSE(result.error().causes().empty());
    }
    // A failed read must leave no entry behind, or later reads would be answered from it.
    EXPECT_EQ(vault.cache_size(), 0u);
}

TEST(VaultStoreTest, WriteRawCachesMarkdownAndDropsOtherKinds) {
    TempFolder dir;
    dir.write("board.canvas", "{}");
    Vault vault = open_vault(dir);
    // Reading puts the canvas into the cache although it is no Markdown note. The write below then
    // has to drop that entry rather than update it, so that the old text is not served again.
    ASSERT_TRUE(vault.read_cached_note("board.canvas").has_value());
    ASSERT_TRUE(vault.write_raw("board.canvas", R"({"nodes":[]})").has_value());
    EXPECT_FALSE(vault.cached(vault.resolve_path("board.canvas")).has_value());

    ASSERT_TRUE(vault.write_raw("n.md", "written").has_value());
    fs::remove(vault.root() / "n.md");  // the cache must answer without the disk
    EXPECT_EQ(vault.read_cached_note("n.md")->raw(), "written");
}

TEST(VaultStoreTest, WriteRawCreatesFoldersButLeavesTheTree) {
    TempFolder dir;
    Vault vault = open_vault(dir);
    ASSERT_TRUE(vault.write_raw("deep/er/new.md", "x").has_value());
    EXPECT_EQ(dir.read("deep/er/new.md"), "x");
    // The file is on disk, but write_raw does not rescan, unlike write_bytes. The tree stays empty
    // and the generation stays at 1.
    EXPECT_TRUE(vault.tree().children.empty());
    EXPECT_EQ(vault.tree_generation(), 1u);
}

TEST(VaultStoreTest, FailedWriteKeepsFileAndCacheEntry) {
    TempFolder dir;
    dir.write("a.md", "original");
    // A folder bearing a note's name can be neither read nor replaced as a file, which makes both
    // calls on it fail.
    fs::create_directories(dir.path() / "folder.md");
    Vault vault = open_vault(dir);
    ASSERT_TRUE(vault.read_cached_note("folder.md").has_value() == false);
    ASSERT_TRUE(vault.read_cached_note("a.md").has_value());
    auto result = vault.write_raw("folder.md", "text");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(),
              "Failed to write file at \"" + (vault.root() / "folder.md").string() + "\"");
    // A failure on one path must not disturb the cached entry of another.
    EXPECT_EQ(vault.read_cached_note("a.md")->raw(), "original");
}

TEST(VaultStoreTest, WritesOutsideTheVaultAreRefused) {
    TempFolder dir;
    // The vault sits one level below the temporary folder, so a file that escaped would land where
    // the test can look for it.
    fs::create_directories(dir.path() / "vault");
    auto vault = Vault::open(dir.path() / "vault");
    ASSERT_TRUE(vault.has_value());
    EXPECT_FALSE(vault->write_raw("../escaped.md", "x").has_value());
    EXPECT_FALSE(vault->write_bytes(dir.path() / "escaped.png", "x").has_value());
    // This path leaves the vault, comes back into it by name and leaves again, so a look at its
    // beginning alone would not settle where it ends.
    EXPECT_FALSE(vault->read_raw("../vault/../../etc/passwd").has_value());
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.md"));
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.png"));
}

TEST(VaultStoreTest, WriteBytesRescansTreeButNotCache) {
    TempFolder dir;
    dir.write("a.md", "a");
    Vault vault = open_vault(dir);
    ASSERT_TRUE(vault.read_cached_note("a.md").has_value());
    auto written = vault.write_bytes("assets/p.png", std::string("\x89PNG\0", 5));
    // The explicit length of 5 keeps the zero byte, at which a plain C string would end.
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, vault.root() / "assets/p.png");
    // The scan raises the generation from 1 to 2 and lists the image beside a.md. The one cached
    // note survives, whereas refresh_tree would clear it.
    EXPECT_EQ(vault.tree_generation(), 2u);
    EXPECT_EQ(vault.collect_files().size(), 2u);
    EXPECT_EQ(vault.cache_size(), 1u);
}

// A file written past the vault's own writes (exclusively, say) joins the
// tree at once, without waiting for the watcher.
TEST(VaultStoreTest, AddWrittenFileListsItAtOnce) {
    struct Case {
        const char* name;
        const char* rel;  // written, then handed over relative to the root
    } cases[] = {
        {"into a known folder", "assets/new.png"},
        {"into a folder the tree has not seen", "fresh/deeper/new.png"},
        {"a file the tree lists already", "assets/old.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.write("a.md", "a");
        dir.write("assets/old.png", "old");
        Vault vault = open_vault(dir);
        const uint64_t generation = vault.tree_generation();
        const size_t files = vault.collect_files().size();
        // This has to be asked before the write below, after which the file exists in all three
        // cases. A file that was there already must not raise the number listed.
        const bool is_new = !fs::exists(vault.root() / c.rel);
        dir.write(c.rel, "bytes");
        auto added = vault.add_written_file(c.rel);
        ASSERT_TRUE(added.has_value()) << added.error().full_message();
        EXPECT_EQ(*added, vault.root() / c.rel);
        // The generation rises even for a file the tree already lists, so a rise does not mean
        // that the number of files grew.
        EXPECT_GT(vault.tree_generation(), generation);
        auto listed = vault.collect_files();
        EXPECT_EQ(listed.size(), files + (is_new ? 1 : 0));
        // Exactly one entry may carry this path; adding a known file again must not list it twice.
        EXPECT_EQ(std::ranges::count_if(
                      listed, [&](const FileTreeNode& f) { return f.rel_path == fs::path(c.rel); }),
                  1);
    }
}

TEST(VaultStoreTest, AddWrittenFileDropsTheStaleCacheEntry) {
    TempFolder dir;
    dir.write("a.md", "old text");
    Vault vault = open_vault(dir);
    ASSERT_EQ(*vault.read_raw("a.md"), "old text");
    dir.write("a.md", "new text");
    ASSERT_TRUE(vault.add_written_file(vault.root() / "a.md").has_value());
    EXPECT_EQ(*vault.read_raw("a.md"), "new text");
}

TEST(VaultStoreTest, AddWrittenFileRefusesWhatIsNoFileOfTheVault) {
    struct Case {
        const char* name;
        fs::path path;
        bool missing;  // refused as not found
    };
    TempFolder dir;
    dir.write("vault/a.md", "a");
    dir.write("outside.png", "x");
    dir.write("elsewhere/other.png", "x");
    fs::create_directories(dir.path() / "vault/folder");
    // By its text link/other.png lies inside the vault. It is found to lead out only when the link
    // is followed, so comparing path prefixes would not be enough.
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "vault/link");
    auto opened = Vault::open(dir.path() / "vault");
    ASSERT_TRUE(opened.has_value());
    Vault& vault = *opened;
    const size_t files = vault.collect_files().size();
    const Case cases[] = {
        {"a path that climbs out", "../outside.png", false},
        {"an absolute path elsewhere", dir.path() / "outside.png", false},
        {"a link that leads out", "link/other.png", false},
        {"a file that is not there", "assets/missing.png", true},
        {"a folder", "folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t generation = vault.tree_generation();
        auto added = vault.add_written_file(c.path);
        ASSERT_FALSE(added.has_value());
        EXPECT_TRUE(added.error().message().starts_with("Failed to add the file at "))
            << added.error().message();
        // The kind is fixed for the missing file alone; the other refusals share just the start of
        // the message.
        if (c.missing) {
            EXPECT_EQ(added.error().kind(), ombrix::core::ErrorKind::NotFound);
        }
        // A refusal must not move the generation, as that would signal a change of the tree where
        // there was none.
        EXPECT_EQ(vault.tree_generation(), generation);
    }
    EXPECT_EQ(vault.collect_files().size(), files);
}

TEST(VaultStoreTest, RefreshTreeClearsCacheAndRecounts) {
    TempFolder dir;
    dir.write("a.md", "a");
    Vault vault = open_vault(dir);
    ASSERT_TRUE(vault.read_cached_note("a.md").has_value());
    // Both files count as trash, with or without an extension. They are written behind the vault's
    // back, so refresh_tree has to find them itself.
    dir.write(".trash/1.md", "");
    dir.write(".trash/2", "");
    // The first four of the 80 bytes are exchanged for the mark, so the length stays 80.
    dir.write("locked.md", std::string(80, 'x').replace(0, 4, "VTGE"));
    vault.refresh_tree();
    EXPECT_EQ(vault.cache_size(), 0u);
    EXPECT_EQ(vault.tree_generation(), 2u);
    EXPECT_EQ(vault.trash_count(), 2u);
    EXPECT_TRUE(vault.is_in_encrypted_set("locked.md"));
    EXPECT_FALSE(vault.is_in_encrypted_set("a.md"));
}

TEST(VaultStoreTest, EncryptedSetLooksAtTheMagicOnly) {
    TempFolder dir;
    // Four matching bytes are enough, even with nothing after them, and the extension plays no
    // part, as the image shows. Three bytes are too few.
    dir.write("short.md", "VTGE");
    dir.write("tiny.md", "VTG");
    dir.write("img.png", std::string("VTGE") + std::string(70, '\0'));
    Vault vault = open_vault(dir);
    EXPECT_TRUE(vault.is_in_encrypted_set("short.md"));
    EXPECT_TRUE(vault.is_in_encrypted_set("img.png"));
    EXPECT_FALSE(vault.is_in_encrypted_set("tiny.md"));
    EXPECT_EQ(vault.encrypted_count(), 2u);
}

TEST(VaultStoreTest, CollectWalksInTreeOrder) {
    TempFolder dir;
    dir.write("b.md", "");
    dir.write("A/z.md", "");
    dir.write("A/B/y.canvas", "");
    Vault vault = open_vault(dir);
    std::vector<fs::path> files;
    for (const auto& node : vault.collect_files()) files.push_back(node.rel_path);
    // The walk goes depth first: all of A comes out before b.md at the root, and inside A the
    // subfolder B comes before z.md.
    EXPECT_EQ(files, (std::vector<fs::path>{"A/B/y.canvas", "A/z.md", "b.md"}));
    // Folders are listed parent first, beginning with the root, and as absolute paths, while the
    // files above are compared by relative path.
    EXPECT_EQ(vault.collect_folders(),
              (std::vector<fs::path>{vault.root(), vault.root() / "A", vault.root() / "A/B"}));
}

TEST(VaultStoreTest, CountTrashItemsWithoutTrash) {
    TempFolder dir;
    // The count takes a plain folder, with no open vault needed, and a missing trash folder gives
    // 0 rather than an error.
    EXPECT_EQ(count_trash_items(dir.path()), 0u);
}
}  // namespace vault_store_test
