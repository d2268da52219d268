// The vault's own folders (".trash", ".snapshots", "Templates") linked out of
// the vault: nothing is moved, written or read through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "ombrix/core/kept_file.hpp"
#include "ombrix/vault/snapshots.hpp"
#include "ombrix/vault/templates.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace ombrix::vault::own_folders_test {
namespace {

using testing::TempFolder;

// Every entry below `dir` (links not followed) with its content.
std::map<std::string, std::string> contents(const fs::path& dir) {
    // Keys are paths relative to the folder, so an entry that was added, removed or rewritten
    // makes two of these maps differ.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().lexically_relative(dir).string()] =
            e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "dir";
    }
    return out;
}

// base/vault holds "a.md"; base/outside holds an empty "trash" and "snaps"
// folder, a template folder and a key file, and must never change.
class OwnFolders : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("vault/a.md", "note text\n");
        dir_.write("outside/tpl/evil.md", "outside template\n");
        dir_.write("outside/key.md", "-----BEGIN KEY-----\n");
        fs::create_directories(dir_.path() / "outside/trash");
        fs::create_directories(dir_.path() / "outside/snaps");
        // Taken last, once the outside folder is complete, because TearDown compares against this
        // state.
        before_ = contents(dir_.path() / "outside");
    }
    // Runs after each test, so a test that itself writes into the outside folder has to remove
    // what it wrote before it ends.
    void TearDown() override { EXPECT_EQ(contents(dir_.path() / "outside"), before_); }

    fs::path root() const { return dir_.path() / "vault"; }
    Vault open() {
        auto vault = Vault::open(root());
        // ASSERT_TRUE returns without a value and so can't be used in a function that returns a
        // Vault.
        EXPECT_TRUE(vault.has_value());
        return std::move(*vault);
    }

    TempFolder dir_;
    std::map<std::string, std::string> before_;
};

TEST_F(OwnFolders, DeletingNeverMovesANoteThroughATrashLinkedOut) {
    // The empty string stands for the same target written as an absolute path, so both forms of
    // link are tried.
    for (const char* target : {"../outside/trash", ""}) {
        SCOPED_TRACE(target);
        // Removes the link itself and not the folder it points to. On the first pass there is
        // nothing to remove, which is no error.
        fs::remove(root() / ".trash");
        const std::string link =
            *target ? std::string(target) : (dir_.path() / "outside/trash").string();
        // A relative target is resolved from the folder that holds the link, here the vault, so
        // "../outside/trash" reaches base/outside/trash.
        fs::create_directory_symlink(link, root() / ".trash");
        Vault vault = open();
        auto deleted = vault.delete_entry("a.md");
        ASSERT_FALSE(deleted.has_value());
        // The error has to name the folder, so that the user can tell why the note was not
        // deleted.
        EXPECT_NE(deleted.error().full_message().find(".trash"), std::string::npos)
            << deleted.error().full_message();
        // The refusal comes before anything is moved: the note is still in place, and both the
        // listing and the count treat the linked trash as empty.
        EXPECT_TRUE(fs::exists(root() / "a.md"));
        EXPECT_TRUE(vault.list_trash().empty());
        EXPECT_EQ(count_trash_items(root()), 0u);
    }
}

TEST_F(OwnFolders, ATrashLinkedInsideStillWorks) {
    fs::create_directories(root() / "bin");
    // The link's target lies within the vault, so the delete goes through it and the note lands in
    // vault/bin.
    fs::create_directory_symlink("bin", root() / ".trash");
    Vault vault = open();
    ASSERT_TRUE(vault.delete_entry("a.md").has_value());
    EXPECT_EQ(dir_.read("vault/bin/a.md"), "note text\n");
}

TEST_F(OwnFolders, SnapshotsNeverGoThroughASnapshotFolderLinkedOut) {
    fs::create_directory_symlink("../outside/snaps", root() / ".snapshots");
    Vault vault = open();
    // The write is refused with an error, while the listing simply comes back empty. TearDown then
    // confirms that nothing reached "snaps".
    EXPECT_FALSE(create_snapshot(vault, "a.md").has_value());
    EXPECT_TRUE(list_snapshots(vault, "a.md").empty());
}

TEST_F(OwnFolders, ASnapshotFileThatIsALinkIsMovedAsideNotWritten) {
    Vault vault = open();
    const fs::path dir = snapshots_dir_for(vault, "a.md");
    fs::create_directories(dir);
    // The id depends on the time and the text. The same 1000 and the note's own text are used
    // below, so the planted link sits on exactly the name that create_snapshot_at wants to write.
    const std::string id = snapshot_id(1000, "note text\n");
    // Targets are resolved from the note's snapshot folder, two levels below the vault root: three
    // steps up reach the base folder, two steps up reach the vault. The second target is the note
    // itself, so writing through the link would overwrite it.
    for (const char* target : {"../../../outside/key.md", "../../a.md"}) {
        SCOPED_TRACE(target);
        // Clears the links and snapshots of the previous pass; remove_all deletes links without
        // touching their targets.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::create_symlink(target, dir / (id + ".snapshot"));
        // Listed links are not snapshots; restoring from one reads nothing.
        EXPECT_TRUE(list_snapshots(vault, "a.md").empty());
        EXPECT_FALSE(restore_snapshot(vault, "a.md", id).has_value());
        EXPECT_FALSE(diff_snapshot(vault, "a.md", id).has_value());
        auto made = create_snapshot_at(vault, "a.md", std::nullopt, 1000);
        ASSERT_TRUE(made.has_value()) << made.error().full_message();
        EXPECT_FALSE(fs::is_symlink(dir / (id + ".snapshot")));
        // The link is renamed rather than deleted, and its old name now belongs to a regular
        // snapshot file.
        EXPECT_TRUE(fs::is_symlink(dir / (id + ".snapshot.link-1")));
        // The marker file is one of ours too.
        fs::create_symlink(target, dir / (id + ".before-restore"));
        ASSERT_TRUE(mark_snapshot_before_restore(vault, "a.md", id).has_value());
        // On the second pass both links pointed at this note, so its text shows that neither the
        // snapshot nor the marker was written through them.
        EXPECT_EQ(dir_.read("vault/a.md"), "note text\n");
        (void)core::take_moved_kept_links();
    }
}

TEST_F(OwnFolders, TemplatesAreNeverReadThroughLinksOrWhole) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;  // given the vault
        std::vector<SkippedTemplate> skipped;
    };
    const Case cases[] = {
        {"folder linked out",
         [](const fs::path& v) { fs::create_directory_symlink("../outside/tpl", v / "Templates"); },
         {{"Templates", TemplateSkip::FolderOut}}},
        {"file linked out",
         [](const fs::path& v) {
             fs::create_directories(v / "Templates");
             // Resolved from vault/Templates, so two steps up are needed to leave the vault.
             fs::create_symlink("../../outside/key.md", v / "Templates/key.md");
         },
         {{"key.md", TemplateSkip::Link}}},
        {"file linked to a note",
         [](const fs::path& v) {
             fs::create_directories(v / "Templates");
             // The target lies inside the vault, yet a linked template file is skipped all the
             // same.
             fs::create_symlink("../a.md", v / "Templates/a.md");
         },
         {{"a.md", TemplateSkip::Link}}},
        {"too large",
         [](const fs::path& v) {
             fs::create_directories(v / "Templates");
             // One byte over the limit is the smallest size that must be refused. The temporary
             // stream closes at the end of the statement, so the file is complete before the vault
             // is opened.
             std::ofstream(v / "Templates/huge.md") << std::string(kMaxTemplateBytes + 1, 'x');
         },
         {{"huge.md", TemplateSkip::TooLarge}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When "Templates" is a link from the previous case, only the link goes and the outside
        // folder keeps its files.
        fs::remove_all(root() / "Templates");
        c.plant(root());
        // In the "folder linked out" case this write follows the link and creates
        // outside/tpl/plain.md. In the others it puts a valid template beside the refused one, to
        // show that one bad file does not hide the rest.
        dir_.write("vault/Templates/plain.md", "plain {{title}}");
        Vault vault = open();
        std::vector<SkippedTemplate> skipped;
        auto list = list_templates(vault, TemplateLanguage::English, &skipped);
        EXPECT_EQ(skipped, c.skipped);
        std::vector<std::string> user;
        for (const auto& entry : list) {
            // The list also holds built-in templates, so only the user's own names are gathered
            // for the comparison.
            if (!entry.builtin) user.push_back(entry.name);
            // Both words occur in the files of the outside folder, so finding either would mean
            // that a link was read through.
            EXPECT_EQ(entry.content.find("outside"), std::string::npos);
            EXPECT_EQ(entry.content.find("KEY"), std::string::npos);
        }
        // With the folder linked out, "plain.md" landed outside the vault's
        // real folders and is not offered either.
        if (fs::is_symlink(root() / "Templates")) {
            EXPECT_TRUE(user.empty());
            // The test made this file itself through the link; left in place, it would make the
            // comparison in TearDown fail.
            fs::remove(dir_.path() / "outside/tpl/plain.md");
        } else {
            EXPECT_EQ(user, std::vector<std::string>{"plain"});
        }
    }
}

}  // namespace
}  // namespace ombrix::vault::own_folders_test
