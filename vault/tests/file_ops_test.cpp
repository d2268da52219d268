/*
 * Runs the vault's file operations on a real temporary folder and checks the result in several
 * places: the bytes on disk, the vault's own listing, its note cache, its encrypted marks and the
 * trash. Tests put files in place behind the vault's back, so most call refresh_tree (or reopen)
 * before an operation, while operations must bring the listing up to date themselves. Failed
 * operations are checked for what they leave untouched as well as for their error. The later tests
 * cover import, with its cleaning of names and links, and the search for attachments that no note
 * or board mentions.
 */
#include "ombrix/vault/file_ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/crypto.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace ombrix::vault::file_ops_test {
namespace {

using testing::TempFolder;

// A second folder beside the test's vault folder, removed at the end.
class SideFolder {
public:
    // The path is the vault's own path plus a dash and the suffix, so a vault at /tmp/v gives
    // /tmp/v-source: beside the vault and never inside it. Anything left there by an earlier run
    // is removed first, as stray files would change the import counts.
    SideFolder(const TempFolder& beside, std::string_view suffix)
        : path_(beside.path().string() + "-" + std::string(suffix)) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // The error_code overload keeps a failed removal from throwing, which inside a destructor
    // would end the whole test program.
    ~SideFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // Binary mode writes the bytes as given, which the import test needs for its Latin-1 note.
    void write(const fs::path& rel, std::string_view content) const {
        fs::create_directories((path_ / rel).parent_path());
        std::ofstream(path_ / rel, std::ios::binary) << content;
    }

private:
    fs::path path_;
};

// Each test gets its own empty folder with a vault already open on it. Files a test adds later are
// unknown to that vault's listing until it is refreshed or opened again.
class FileOps : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }
    // Drops the current vault before opening another on the same folder, so listing, cache and
    // encrypted set all start again from the disk. A failed open leaves the optional empty.
    void reopen() {
        vault.reset();
        auto opened = Vault::open(folder.path());
        ASSERT_TRUE(opened);
        vault.emplace(std::move(*opened));
    }
    fs::path root() const { return vault->root(); }
    // Asks the vault's listing and not the disk, so it shows whether an operation updated the
    // tree. Files are compared by relative path but folders by full path, because the two
    // collections hold different forms.
    bool in_tree(const fs::path& rel) const {
        for (const auto& node : vault->collect_files()) {
            if (node.rel_path == rel) return true;
        }
        for (const auto& dir : vault->collect_folders()) {
            if (dir == root() / rel) return true;
        }
        return false;
    }
    // Keeps the order list_trash gives, and the tests compare that order exactly: "Note 1.md"
    // comes before "Note.md" because a space sorts before a dot.
    std::vector<std::string> trash_names() const {
        std::vector<std::string> out;
        for (const auto& p : vault->list_trash()) out.push_back(p.filename().string());
        return out;
    }

    // Declared before the vault so that it is destroyed after it: the folder outlives the vault
    // that works in it.
    TempFolder folder;
    std::optional<Vault> vault;
};

// No refresh happens between the writes and the calls, so the names must be checked on disk and
// not in the tree. The lowest free number wins: with "Untitled", 1 and 3 taken, the answer is 2.
TEST_F(FileOps, UniquePathSequence) {
    EXPECT_EQ(vault->unique_path("", "Untitled", "md"), root() / "Untitled.md");
    folder.write("Untitled.md", "");
    EXPECT_EQ(vault->unique_path("", "Untitled", "md"), root() / "Untitled 1.md");
    folder.write("Untitled 1.md", "");
    folder.write("Untitled 3.md", "");
    EXPECT_EQ(vault->unique_path("", "Untitled", "md"), root() / "Untitled 2.md");
    // Together with the file numbered 1 from above, this takes every number up to 999. The search
    // then stops counting and gives 9999 instead of 1000.
    for (int n = 2; n <= 999; ++n) folder.write(fmt::format("Untitled {}.md", n), "");
    EXPECT_EQ(vault->unique_path("", "Untitled", "md"), root() / "Untitled 9999.md");

    // Without an extension there is no dot; an empty extension keeps one.
    EXPECT_EQ(unique_path_in(root(), "Notes", std::nullopt), root() / "Notes");
    // A folder blocks a name just as a file does.
    fs::create_directory(root() / "Notes");
    EXPECT_EQ(unique_path_in(root(), "Notes", std::nullopt), root() / "Notes 1");
    EXPECT_EQ(unique_path_in(root(), "x", ""), root() / "x.");
    // A broken link takes its name too.
    fs::create_symlink(root() / "nowhere", root() / "link.md");
    // A check that follows links would find nothing behind this one and wrongly hand out
    // "link.md".
    EXPECT_EQ(unique_path_in(root(), "link", "md"), root() / "link 1.md");
}

TEST_F(FileOps, DeleteMovesToTrashWithUniqueNames) {
    folder.write("a/Note.md", "first");
    folder.write("b/Note.md", "second");
    vault->refresh_tree();
    // Puts a note in the cache, so that the empty cache at the end proves that deleting drops the
    // entry.
    ASSERT_TRUE(vault->read_cached_note("a/Note.md"));
    uint64_t generation = vault->tree_generation();

    // One delete takes a relative path and the next a full one; both forms name the same kind of
    // entry. The two notes share a file name, so the second gets a number in the trash and the
    // first is not replaced.
    ASSERT_TRUE(vault->delete_entry("a/Note.md"));
    ASSERT_TRUE(vault->delete_entry(root() / "b" / "Note.md"));
    EXPECT_EQ(trash_names(), (std::vector<std::string>{"Note 1.md", "Note.md"}));
    EXPECT_EQ(folder.read(".trash/Note.md"), "first");
    EXPECT_EQ(folder.read(".trash/Note 1.md"), "second");
    EXPECT_EQ(vault->trash_count(), 2u);
    EXPECT_FALSE(in_tree("a/Note.md"));
    // One step for each successful delete, so a holder of an older generation can tell that the
    // tree has changed.
    EXPECT_EQ(vault->tree_generation(), generation + 2);
    EXPECT_EQ(vault->cache_size(), 0u);
}

// A folder name is split at its last dot as if it were a file name, and the part after the dot is
// dropped: "v1.2" lands in the trash as "v1", "plain" stays as it is. The folder's contents move
// along unchanged.
TEST_F(FileOps, DeletedFoldersLoseTheirLastDotPart) {
    fs::create_directories(root() / "v1.2" / "inner");
    fs::create_directories(root() / "plain");
    vault->refresh_tree();
    ASSERT_TRUE(vault->delete_entry("v1.2"));
    ASSERT_TRUE(vault->delete_entry("plain"));
    EXPECT_EQ(trash_names(), (std::vector<std::string>{"plain", "v1"}));
    EXPECT_TRUE(fs::is_directory(root() / ".trash" / "v1" / "inner"));
}

TEST_F(FileOps, DeleteEdgeCases) {
    uint64_t generation = vault->tree_generation();
    // Deleting what is already gone counts as success but does no work: the generation stays and
    // no trash folder is made.
    EXPECT_TRUE(vault->delete_entry("missing.md"));
    EXPECT_EQ(vault->tree_generation(), generation);
    EXPECT_FALSE(fs::exists(root() / ".trash"));

    // Four spellings of the root: empty, a dot, the full path, and the full path with a trailing
    // slash. Each must be recognised, or a delete would try to move the whole vault into its own
    // trash.
    for (const fs::path& rooted : {fs::path(""), fs::path("."), root(), root() / ""}) {
        auto result = vault->delete_entry(rooted);
        ASSERT_FALSE(result) << rooted;
        EXPECT_EQ(result.error().message(), "Cannot delete vault root");
    }
    auto outside = vault->delete_entry("../elsewhere.md");
    EXPECT_FALSE(outside);
}

TEST_F(FileOps, TrashAndRestoreRoundTrip) {
    folder.write("deep/er/Plan.md", "the plan");
    folder.write("Plan.md", "another plan at the root");
    vault->refresh_tree();
    ASSERT_TRUE(vault->delete_entry("deep/er/Plan.md"));
    auto trashed = vault->list_trash();
    ASSERT_EQ(trashed.size(), 1u);

    // Always back into the root, under the next free name there.
    auto restored = vault->restore_from_trash(trashed.front());
    ASSERT_TRUE(restored);
    // The note came from deep/er, but the trash keeps only its file name, so it returns to the
    // root. "Plan.md" is taken there, which makes it "Plan 1.md".
    EXPECT_EQ(*restored, root() / "Plan 1.md");
    EXPECT_EQ(folder.read("Plan 1.md"), "the plan");
    EXPECT_EQ(folder.read("Plan.md"), "another plan at the root");
    EXPECT_TRUE(vault->list_trash().empty());
    EXPECT_EQ(vault->trash_count(), 0u);
    EXPECT_TRUE(in_tree("Plan 1.md"));

    // A folder comes back whole.
    folder.write("box.d/inside.md", "inside");
    vault->refresh_tree();
    ASSERT_TRUE(vault->delete_entry("box.d"));
    auto folder_back = vault->restore_from_trash(vault->list_trash().front());
    ASSERT_TRUE(folder_back);
    // The ".d" was lost when the folder went into the trash, so restoring cannot bring it back.
    EXPECT_EQ(*folder_back, root() / "box");
    EXPECT_EQ(folder.read("box/inside.md"), "inside");

    // Unlike deleting, restoring something missing is an error, and the message quotes the full
    // path.
    auto missing = vault->restore_from_trash(root() / ".trash" / "nothing.md");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), fmt::format("Trash item does not exist: \"{}\"",
                                                     (root() / ".trash/nothing.md").string()));
}

TEST_F(FileOps, MoveEntry) {
    folder.write("a/Note.md", "n");
    folder.write("b/Note.md", "other");
    fs::create_directories(root() / "a" / "sub");
    vault->refresh_tree();
    uint64_t generation = vault->tree_generation();

    // The note is already in this folder, so the move succeeds, returns the same path and leaves
    // the generation alone.
    auto same = vault->move_entry("a/Note.md", "a");
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, root() / "a" / "Note.md");
    EXPECT_EQ(vault->tree_generation(), generation);

    // Both a folder below the moved one and, further down, the folder itself are refused as
    // targets. Either would put the folder underneath its own path.
    auto into_itself = vault->move_entry("a", "a/sub");
    ASSERT_FALSE(into_itself);
    EXPECT_EQ(into_itself.error().message(), "Cannot move a folder into itself");
    EXPECT_EQ(vault->move_entry("a", "a").error().message(), "Cannot move a folder into itself");

    // A move does not pick a free name as a restore does. A taken target is an error, with its own
    // kind so that callers can tell it from other failures, and both files stay.
    auto taken = vault->move_entry("a/Note.md", "b");
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().message(),
              fmt::format("Target already exists: \"{}\"", (root() / "b/Note.md").string()));
    EXPECT_EQ(taken.error().kind(), core::ErrorKind::AlreadyExists);
    EXPECT_EQ(folder.read("b/Note.md"), "other");

    // An empty path stands for the root here too.
    EXPECT_EQ(vault->move_entry("", "a").error().message(), "Cannot move vault root");

    // Neither "new" nor "new/place" exists yet; the move creates the missing folders.
    auto moved = vault->move_entry("a/Note.md", "new/place");
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, root() / "new/place/Note.md");
    EXPECT_EQ(folder.read("new/place/Note.md"), "n");
    EXPECT_TRUE(in_tree("new/place/Note.md"));
    EXPECT_FALSE(in_tree("a/Note.md"));

    auto outside = vault->move_entry("b/Note.md", "../outside");
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().kind(), core::ErrorKind::Invalid);
    EXPECT_TRUE(fs::exists(root() / "b/Note.md"));
}

// A new name is the whole file name, extension included, and the entry stays in its folder. As
// with a move, a taken name is refused and nothing is overwritten.
TEST_F(FileOps, RenameEntry) {
    folder.write("dir/One.md", "one");
    folder.write("dir/Two.md", "two");
    vault->refresh_tree();

    auto taken = vault->rename_entry("dir/One.md", "Two.md");
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().message(),
              fmt::format("Target already exists: \"{}\"", (root() / "dir/Two.md").string()));
    EXPECT_EQ(folder.read("dir/One.md"), "one");
    EXPECT_EQ(folder.read("dir/Two.md"), "two");

    auto renamed = vault->rename_entry("dir/One.md", "Uno.md");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(*renamed, root() / "dir/Uno.md");
    EXPECT_EQ(folder.read("dir/Uno.md"), "one");
    EXPECT_TRUE(in_tree("dir/Uno.md"));

    // Letter case only.
    auto recased = vault->rename_entry("dir/Uno.md", "uno.md");
    // On a file system that ignores letter case, "uno.md" already seems to exist, because it is
    // the very file being renamed. A plain check for a taken target would refuse this rename.
    ASSERT_TRUE(recased);
    EXPECT_EQ(folder.read("dir/uno.md"), "one");

    // Names that would walk elsewhere are refused and nothing moves.
    for (std::string_view bad : {"", ".", "..", "sub/x.md", "../x.md", "../../etc"}) {
        // Every name with a separator is refused, even "sub/x.md", which would stay inside the
        // vault: a rename changes the name and never the folder.
        auto result = vault->rename_entry("dir/uno.md", bad);
        ASSERT_FALSE(result) << bad;
        EXPECT_TRUE(result.error().message().starts_with("Invalid file name")) << bad;
    }
    EXPECT_EQ(folder.read("dir/uno.md"), "one");
    EXPECT_FALSE(vault->rename_entry("", "Elsewhere"));
    EXPECT_TRUE(fs::exists(root()));
}

// A rename or move changes only the entry: the tree is the one a scan
// gives, the notes keep their cached texts under their new paths, the
// encrypted marks follow, and no other file is read again.
TEST_F(FileOps, RenamesAndMovesKeepTheCacheAndTheEncryptedMarks) {
    folder.write("Notes/One.md", "one");
    folder.write("Notes/Sub/Two.md", "two");
    // The leading magic bytes are what gets this file marked as encrypted; the rest is filler and
    // not a real encrypted note.
    folder.write("Notes/Sub/Secret.md", std::string(crypto::kMagic) + std::string(80, 'x'));
    folder.write("Else/Three.md", "three");
    // The files were written after SetUp opened the vault, so a fresh open is needed to list them
    // and to mark Secret.md.
    reopen();
    // Fills the cache beforehand, so the steps below can show that its entries are carried over to
    // new paths.
    for (const char* note : {"Notes/One.md", "Notes/Sub/Two.md", "Else/Three.md"}) {
        ASSERT_TRUE(vault->read_cached_note(note)) << note;
    }
    ASSERT_TRUE(vault->is_in_encrypted_set(root() / "Notes/Sub/Secret.md"));
    // The steps run in order and each starts from what the one before left. The folder Notes/Sub
    // becomes Notes/Inner and then Else/Inner, and Secret.md travels inside it.
    struct Step {
        std::string entry;
        std::optional<std::string> new_name;  // else moved into `folder`
        std::string folder;
        // Each cached note's path afterwards, with its text.
        std::vector<std::pair<std::string, std::string>> cached;
        // Where the encrypted file must be after the step, including steps that do not touch it.
        std::string secret;
    } steps[] = {
        {"Notes/One.md", "Uno.md", "", {{"Notes/Uno.md", "one"}}, "Notes/Sub/Secret.md"},
        {"Notes/Sub", "Inner", "", {{"Notes/Inner/Two.md", "two"}}, "Notes/Inner/Secret.md"},
        {"Notes/Inner",
         std::nullopt,
         "Else",
         {{"Else/Inner/Two.md", "two"}, {"Else/Three.md", "three"}},
         "Else/Inner/Secret.md"},
        {"Notes/Uno.md", std::nullopt, "Else", {{"Else/Uno.md", "one"}}, "Else/Inner/Secret.md"},
        // No note any more: it leaves the cache.
        {"Else/Uno.md", "Uno.txt", "", {}, "Else/Inner/Secret.md"},
    };
    for (const Step& step : steps) {
        const auto done = step.new_name ? vault->rename_entry(step.entry, *step.new_name)
                                        : vault->move_entry(step.entry, root() / step.folder);
        ASSERT_TRUE(done) << step.entry;
        // The tree the vault changed in place must equal one built from the disk at this moment,
        // whole and not only at the moved entry.
        EXPECT_EQ(vault->tree(), file_tree::scan(root())) << step.entry;
        // The old path must be gone from the cache, or a later file of that name could be answered
        // with this note's text.
        EXPECT_FALSE(vault->cached(root() / step.entry)) << step.entry;
        for (const auto& [path, text] : step.cached) {
            const auto entry = vault->cached(root() / path);
            ASSERT_TRUE(entry) << path;
            EXPECT_EQ(entry->raw(), text) << path;
        }
        EXPECT_TRUE(vault->is_in_encrypted_set(root() / step.secret)) << step.entry;
        // Still one mark: it moved with the file, and no second one was left at the old path.
        EXPECT_EQ(vault->encrypted_count(), 1u) << step.entry;
    }
    EXPECT_FALSE(vault->cached(root() / "Else/Uno.txt"));
}

TEST_F(FileOps, CreateFolderAndFile) {
    fs::create_directories(root() / "Projects" / "New");
    fs::create_directories(root() / "Projects" / "New 1");
    vault->refresh_tree();
    // "New" and "New 1" are taken, so the folder becomes "New 2"; an existing folder is not
    // returned as if it had just been made.
    auto made = vault->create_folder(root() / "Projects", "New");
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, root() / "Projects" / "New 2");
    EXPECT_TRUE(fs::is_directory(*made));
    EXPECT_TRUE(in_tree("Projects/New 2"));

    // With no parent given, the folder is made in the root.
    auto at_root = vault->create_folder(std::nullopt, "Inbox");
    ASSERT_TRUE(at_root);
    EXPECT_EQ(*at_root, root() / "Inbox");
    // The vault sits in a shared temporary folder: name the escape after the
    // vault so another program's folder there cannot answer for it.
    const std::string outside = root().filename().string() + "-outside";
    EXPECT_FALSE(vault->create_folder(std::nullopt, "../" + outside));
    EXPECT_FALSE(fs::exists(root().parent_path() / outside));

    // Written without a refresh, so the numbering that follows has to come from the disk.
    folder.write("Inbox/Untitled.md", "taken");
    auto file = vault->create_file_with_ext(root() / "Inbox", "Untitled", "md", "# Hello\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, root() / "Inbox" / "Untitled 1.md");
    EXPECT_EQ(folder.read("Inbox/Untitled 1.md"), "# Hello\n");
    EXPECT_EQ(folder.read("Inbox/Untitled.md"), "taken");
    EXPECT_TRUE(in_tree("Inbox/Untitled 1.md"));
    // Creating a note writes it but does not put it in the cache.
    EXPECT_EQ(vault->cache_size(), 0u);

    auto plain = vault->create_file_with_ext(std::nullopt, "LICENSE", std::nullopt, "text");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, root() / "LICENSE");

    auto escape = vault->create_file_with_ext(std::nullopt, "../escape", "md", "x");
    ASSERT_FALSE(escape);
    EXPECT_FALSE(fs::exists(root().parent_path() / "escape.md"));
}

// The suffix goes between the stem and the extension, and a number follows the suffix when that
// name is taken: "Plan 副本.md", then "Plan 副本 1.md". Each copy stays in the folder of its original.
TEST_F(FileOps, DuplicateFile) {
    folder.write("Plan.md", "plan");
    folder.write("docs/README", "readme");
    fs::create_directories(root() / "folder");
    vault->refresh_tree();

    auto first = vault->duplicate_file("Plan.md", "副本");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, root() / "Plan 副本.md");
    auto second = vault->duplicate_file("Plan.md", "副本");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, root() / "Plan 副本 1.md");
    EXPECT_EQ(folder.read("Plan 副本 1.md"), "plan");
    EXPECT_TRUE(in_tree("Plan 副本 1.md"));

    // Without an extension the suffix simply ends the name.
    auto readme = vault->duplicate_file("docs/README", "副本");
    ASSERT_TRUE(readme);
    EXPECT_EQ(*readme, root() / "docs" / "README 副本");
    // The suffix is the caller's word.
    auto english = vault->duplicate_file("Plan.md", "copy");
    ASSERT_TRUE(english);
    EXPECT_EQ(*english, root() / "Plan copy.md");
    EXPECT_EQ(folder.read("Plan copy.md"), "plan");

    // Only files can be duplicated. A folder fails with the same wording as a missing file.
    auto dir = vault->duplicate_file("folder", "副本");
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error().message(),
              fmt::format("Failed to duplicate \"{}\"", (root() / "folder").string()));
    auto missing = vault->duplicate_file("missing.md", "副本");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message().starts_with("Failed to duplicate"));
}

// An id is removed only if it is exactly 32 hex digits, in either letter case, ends the stem, and
// has a blank and some name before it.
TEST(StripNotionExportId, Cases) {
    const std::string id = "0123456789abcdef0123456789ABCDEF";
    struct Case {
        std::string in;
        std::string out;
    };
    // Blanks on both sides of the id go with it. With 31 digits, 33 digits or a "g" among them,
    // the name stays as it is. A name that is nothing but a blank and an id is kept too, since
    // removing the id would leave no name. "verylongext" has 11 letters, so it belongs to the stem
    // and the id is no longer at the end.
    std::vector<Case> cases = {
        {"Plan " + id + ".md", "Plan.md"},
        {"Meeting notes " + id, "Meeting notes"},
        {"Plan  " + id + "  .md", "Plan.md"},
        {"Plan " + id.substr(1) + ".md", "Plan " + id.substr(1) + ".md"},
        {"Plan " + id + "0.md", "Plan " + id + "0.md"},
        {"Plan " + id.substr(0, 31) + "g.md", "Plan " + id.substr(0, 31) + "g.md"},
        {" " + id + ".md", " " + id + ".md"},
        {"Plan.md", "Plan.md"},
        {"NoBlank" + id + ".md", "NoBlank" + id + ".md"},
        // An "extension" longer than ten bytes is part of the stem.
        {"Plan " + id + ".verylongext", "Plan " + id + ".verylongext"},
        {"Photo " + id + ".png", "Photo.png"},
        {"Plan " + id + ".", "Plan."},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_notion_export_id(c.in), c.out) << c.in;
}

TEST(RewriteImportedLinks, Cases) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string in;
        std::string out;
    };
    // A local target is percent-decoded first, which turns "%20" into the blank the id needs
    // before it, and then each path part loses its id: "My%20Plan%20<id>.md" becomes "My Plan.md".
    // Web and mail addresses and heading links stay untouched. So does a target whose escapes are
    // cut short or do not decode to valid UTF-8. A target ends at the first closing bracket, so in
    // "Name (1) <id>.md" the id lies outside it and is kept.
    std::vector<Case> cases = {
        {"[Plan](My%20Plan%20" + id + ".md)", "[Plan](My Plan.md)"},
        {"![img](Folder%20" + id + "/Pic%20" + id + ".png) after", "![img](Folder/Pic.png) after"},
        {"[web](https://example.com/a%20b " + id + ")",
         "[web](https://example.com/a%20b " + id + ")"},
        {"[web](http://x/%41)", "[web](http://x/%41)"},
        {"[mail](mailto:a%40b)", "[mail](mailto:a%40b)"},
        {"[here](#Some%20Heading)", "[here](#Some%20Heading)"},
        {"[open](no close", "[open](no close"},
        {"[x](a%2)", "[x](a%2)"},
        {"[x](bad%FFbyte)", "[x](bad%FFbyte)"},
        {"[x](a%2fb)", "[x](a/b)"},
        {"[x](line\nbreak)", "[x](line\nbreak)"},
        {"[x](Name (1) " + id + ".md)", "[x](Name (1) " + id + ".md)"},
        {"two [a](A%20" + id + ".md) and [b](B.md)", "two [a](A.md) and [b](B.md)"},
        {"no links at all", "no links at all"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewrite_imported_links(c.in), c.out) << c.in;
}

TEST_F(FileOps, ImportFolder) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    SideFolder source(folder, "source");
    source.write("Home " + id + ".md", "[Sub](Sub%20Page%20" + id + ".md) [w](https://x.y/%20)");
    source.write("Sub Page " + id + ".md", "sub");
    source.write("Assets " + id + "/pic.png", "PNG");
    source.write("Assets " + id + "/Deeper " + id + ".MARKDOWN", "deeper");
    source.write(".hidden.md", "no");
    source.write(".git/config", "no");
    source.write("node_modules/pkg/index.md", "no");
    source.write("Existing.md", "imported copy");
    // The last byte is not valid UTF-8. The note must still be imported, byte for byte, although
    // its links cannot be rewritten as text.
    source.write("latin1.md", std::string("caf\xe9", 4));
    // This link leads back to the source folder itself; following it would make the walk go round
    // without end.
    fs::create_directory_symlink(source.path(), source.path() / "loop");
    // A link to nothing is passed over and must not make the whole import fail.
    fs::create_symlink(source.path() / "missing", source.path() / "broken.md");
    folder.write("Existing.md", "already in the vault");
    vault->refresh_tree();

    auto summary = vault->import_folder(source.path());
    ASSERT_TRUE(summary) << summary.error().full_message();
    // The five notes are Home, Sub Page, Deeper, Existing and latin1; the ending ".MARKDOWN"
    // counts in capitals too. The picture is the one attachment.
    EXPECT_EQ(summary->notes, 5u);
    EXPECT_EQ(summary->attachments, 1u);
    EXPECT_EQ(summary->destination, root());

    // The rewritten link names "Sub Page.md", exactly what that file is called after its own
    // import. File names and links must be cleaned by the same rule, or imported links would
    // break.
    EXPECT_EQ(folder.read("Home.md"), "[Sub](Sub Page.md) [w](https://x.y/%20)");
    EXPECT_EQ(folder.read("Sub Page.md"), "sub");
    EXPECT_EQ(folder.read("Assets/pic.png"), "PNG");
    EXPECT_EQ(folder.read("Assets/Deeper.MARKDOWN"), "deeper");
    EXPECT_EQ(folder.read("latin1.md"), std::string("caf\xe9", 4));
    // Nothing of the vault is replaced.
    EXPECT_EQ(folder.read("Existing.md"), "already in the vault");
    EXPECT_EQ(folder.read("Existing 1.md"), "imported copy");
    EXPECT_FALSE(fs::exists(root() / ".hidden.md"));
    EXPECT_FALSE(fs::exists(root() / ".git"));
    EXPECT_FALSE(fs::exists(root() / "node_modules"));
    EXPECT_FALSE(fs::exists(root() / "loop" / "loop"));
    EXPECT_TRUE(in_tree("Home.md"));

    auto not_folder = vault->import_folder(source.path() / ("Sub Page " + id + ".md"));
    ASSERT_FALSE(not_folder);
    EXPECT_TRUE(not_folder.error().message().starts_with("源路径不是有效的文件夹: \""));
    // The vault itself is refused as a source.
    EXPECT_FALSE(vault->import_folder(root()));
}

TEST_F(FileOps, ImportOfAParentFolderSkipsTheVault) {
    SideFolder parent(folder, "parent");
    parent.write("outer.md", "outer");
    // The folder "vault" does not exist before this call; the vault lies inside the folder that is
    // imported next.
    auto inner = Vault::open(parent.path() / "vault");
    ASSERT_TRUE(inner);
    parent.write("vault/inside.md", "inside");
    auto summary = inner->import_folder(parent.path());
    ASSERT_TRUE(summary);
    // Only outer.md counts. Without the skip, the vault's own files would be copied into it as
    // "vault/vault".
    EXPECT_EQ(summary->notes, 1u);
    EXPECT_FALSE(fs::exists(parent.path() / "vault" / "vault"));
}

// An attachment counts as used when its name occurs anywhere in a readable text, ignoring letter
// case and even in the middle of a word, as with inword.png. When in doubt a file is kept. Hidden
// files and those in subfolders of assets are not reported, although nothing mentions them.
TEST_F(FileOps, OrphanAttachments) {
    folder.write("assets/Used.PNG", "x");
    folder.write("assets/inword.png", "x");
    folder.write("assets/orphan.png", "x");
    folder.write("assets/secret.png", "x");
    folder.write("assets/.hidden.png", "x");
    folder.write("assets/sub/nested.png", "x");
    folder.write("Note.md", "![](assets/used.png) and prefixinword.pngsuffix");
    folder.write("Board.canvas", "{}");
    folder.write("Locked.md", "see secret.png");
    vault->refresh_tree();
    // From here the mention of secret.png can no longer be read.
    ASSERT_TRUE(vault->encrypt_note_file("Locked.md", "pw"));

    // Only mentioned inside an encrypted note: looks orphaned.
    EXPECT_EQ(vault->find_orphan_attachments(),
              (std::vector<fs::path>{root() / "assets/orphan.png", root() / "assets/secret.png"}));

    // But cleaning moves nothing while such a note cannot be read.
    auto blocked = vault->clean_orphan_attachments();
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->found, 2u);
    EXPECT_EQ(blocked->moved, 0u);
    EXPECT_EQ(blocked->unchecked, (std::vector<fs::path>{root() / "Locked.md"}));
    EXPECT_TRUE(fs::exists(root() / "assets/secret.png"));

    // With the text readable again, secret.png is in use: found drops from 2 to 1, and nothing is
    // left unchecked to hold back the move.
    ASSERT_TRUE(vault->decrypt_note_file("Locked.md", "pw"));
    auto cleaned = vault->clean_orphan_attachments();
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->found, 1u);
    EXPECT_EQ(cleaned->moved, 1u);
    EXPECT_TRUE(cleaned->unchecked.empty());
    EXPECT_EQ(trash_names(), (std::vector<std::string>{"orphan.png"}));
    EXPECT_TRUE(fs::exists(root() / "assets/Used.PNG"));
    EXPECT_TRUE(fs::exists(root() / "assets/sub/nested.png"));
}

// Each case: one attachment name and one text that mentions it or not; the
// scan agrees with lower-casing the whole text and looking for the
// lower-cased name, whether the note comes from the cache or from disk and
// whether the mention is in a note or a board.
TEST_F(FileOps, OrphanScanMatchesNamesThroughFullLowerCasing) {
    // Lower-casing can change the length of a name: the Kelvin sign takes three bytes and its "k"
    // one. It does not turn "ß" into "ss", so "STRASSE" is no mention of "straße".
    struct Case {
        const char* name;
        const char* text;
        bool used;
    } cases[] = {
        {"plain.png", "see plain.png here", true},
        {"Upper.PNG", "SEE UPPER.png", true},
        {"kelvin.png", "\u212Aelvin.png", true},  // KELVIN SIGN lowers to k
        {"\u0130x.png", "\u0130X.PNG", true},     // İ lowers to i and U+0307
        {"ix.png", "\u0130x.png", false},         // "i̇x.png" is not "ix.png"
        {"\u03A3\u0391\u03A3.png", "\u03C3\u03B1\u03C3.PNG", true},
        {"stra\u00dfe.png", "STRASSE.png", false},
        {"汉字.png", "引用 汉字.PNG", true},
        {"split.png", "spl it.png", false},
        {"nowhere.png", "nothing at all", false},
    };
    for (const auto& c : cases) {
        for (const char* holder : {"Note.md", "Board.canvas"}) {
            for (bool cached : {false, true}) {
                SCOPED_TRACE(
                    fmt::format("{} in {} {}", c.name, holder, cached ? "cached" : "on disk"));
                // Clears the round before, so a single attachment and a single text decide the
                // result.
                fs::remove_all(root() / "assets");
                fs::remove(root() / "Note.md");
                fs::remove(root() / "Board.canvas");
                folder.write(fs::path("assets") / c.name, "x");
                folder.write(holder, c.text);
                vault->refresh_tree();
                // Only the note goes through the cache; the board is read from disk in both
                // rounds.
                if (cached && std::string_view(holder).ends_with(".md")) {
                    ASSERT_TRUE(vault->read_cached_note(root() / holder, PathOrigin::Tree));
                }
                // Works out the answer by the plain definition and checks the table against it, so
                // a wrong row fails here and is not blamed on the scan.
                const bool expected_used =
                    core::to_lower(c.text).find(core::to_lower(c.name)) != std::string::npos;
                ASSERT_EQ(expected_used, c.used);
                OrphanScan scan = vault->scan_orphan_attachments();
                EXPECT_EQ(scan.orphans.empty(), c.used);
                EXPECT_TRUE(scan.unchecked.empty());
            }
        }
    }
}

// Every file is checked for being readable, also after every name was found.
TEST_F(FileOps, OrphanScanListsEveryUnreadableFile) {
    folder.write("assets/a.png", "x");
    folder.write("A.md", "a.png");
    folder.write("B.md", "\xff\xfe not text");
    folder.write("C.canvas", "\xff");
    vault->refresh_tree();
    // a.png is already found in A.md, so the scan could stop looking for names. It must still read
    // B.md and the board, because cleaning relies on the unchecked list to know whether it may
    // move anything.
    OrphanScan scan = vault->scan_orphan_attachments();
    EXPECT_TRUE(scan.orphans.empty());
    EXPECT_EQ(scan.unchecked, (std::vector<fs::path>{root() / "B.md", root() / "C.canvas"}));
}

TEST_F(FileOps, AnAttachmentLinkedInAnyFormIsKept) {
    struct Case {
        std::string file;  // in assets/
        std::string note;  // the file that links it
        std::string text;
    };
    // The name must be found behind a size suffix, in angle brackets, in HTML, in a board's JSON
    // and in percent-encoded form, where "%E5%9B%BE%E7%89%87" stands for "图片".
    const std::vector<Case> cases = {
        {"wiki.png", "a.md", "![[wiki.png]]"},
        {"sized.png", "b.md", "![[assets/sized.png|300]]"},
        {"space name.png", "c.md", "![](assets/space%20name.png)"},
        {"angle one.png", "d.md", "![x](<assets/angle one.png>)"},
        {"Upper.PNG", "e.md", "[file](ASSETS/upper.png)"},
        {"图片.png", "f.md", "![](assets/%E5%9B%BE%E7%89%87.png)"},
        {"html.png", "g.md", "<img src=\"assets/html.png\" width=\"200\">"},
        {"board.png", "Board.canvas",
         R"({"nodes":[{"id":"n","type":"file","file":"assets/board.png"}],"edges":[]})"},
        {"deep.png", "Area/Deep/h.md", "see ../../assets/deep.png"},
    };
    for (const auto& c : cases) {
        folder.write("assets/" + c.file, "x");
        folder.write(c.note, c.text);
    }
    folder.write("assets/unused.png", "x");
    // A name close to a linked one is not linked by it.
    folder.write("assets/wiki.png.bak", "x");
    vault->refresh_tree();

    EXPECT_EQ(
        vault->find_orphan_attachments(),
        (std::vector<fs::path>{root() / "assets/unused.png", root() / "assets/wiki.png.bak"}));
    auto cleaned = vault->clean_orphan_attachments();
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->moved, 2u);
    // Checks the files themselves, as moving a linked attachment would break the note that shows
    // it.
    for (const auto& c : cases) EXPECT_TRUE(fs::exists(root() / "assets" / c.file)) << c.file;
    EXPECT_EQ(trash_names(), (std::vector<std::string>{"unused.png", "wiki.png.bak"}));
}

TEST_F(FileOps, AttachmentsOutsideTheVaultAreNeverMoved) {
    SideFolder outside(folder, "outside");
    outside.write("elsewhere.png", "x");
    outside.write("target.png", "x");
    folder.write("Note.md", "no links");
    // The assets folder is a link to a folder outside the vault.
    fs::create_directory_symlink(outside.path(), root() / "assets");
    vault->refresh_tree();
    // Nothing mentions these two files, yet they are not reported: their real place is outside the
    // vault, and moving them would take files from a foreign folder.
    EXPECT_TRUE(vault->find_orphan_attachments().empty());
    auto cleaned = vault->clean_orphan_attachments();
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->moved, 0u);
    EXPECT_TRUE(fs::exists(outside.path() / "elsewhere.png"));

    // A real assets folder: a link in it to an outside file stays too, a
    // file of its own goes.
    fs::remove(root() / "assets");
    // Removing the link left the outside folder and its files alone. This write then creates a
    // real folder under the same name.
    folder.write("assets/own.png", "x");
    fs::create_symlink(outside.path() / "target.png", root() / "assets" / "linked.png");
    vault->refresh_tree();
    EXPECT_EQ(vault->find_orphan_attachments(), (std::vector<fs::path>{root() / "assets/own.png"}));
    cleaned = vault->clean_orphan_attachments();
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->moved, 1u);
    // Asks about the link itself, while the next check asks about the file it points to; both must
    // still be there.
    EXPECT_TRUE(fs::is_symlink(root() / "assets" / "linked.png"));
    EXPECT_TRUE(fs::exists(outside.path() / "target.png"));
    EXPECT_EQ(trash_names(), (std::vector<std::string>{"own.png"}));
}

TEST_F(FileOps, CleanOrphansCountsWhatItMoved) {
    folder.write("assets/one.png", "1");
    folder.write("assets/two.png", "2");
    folder.write("Note.md", "nothing here");
    vault->refresh_tree();
    auto cleaned = vault->clean_orphan_attachments();
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->found, 2u);
    EXPECT_EQ(cleaned->moved, 2u);
    // The moved files are compared by name as well, so the two counts cannot agree by accident.
    EXPECT_EQ(trash_names(), (std::vector<std::string>{"one.png", "two.png"}));
    EXPECT_EQ(vault->trash_count(), 2u);

    folder.write("Empty/x.md", "");
    // The two files now lie in the trash, and files there are not reported as orphans again.
    EXPECT_TRUE(vault->find_orphan_attachments().empty());
}

}  // namespace
}  // namespace ombrix::vault::file_ops_test
