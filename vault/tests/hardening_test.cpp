// Hostile and unusual folder contents: crafted paths, symbolic links out of
// the vault, special files, interrupted saves, long names.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ombrix/core/temp_file.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/search.hpp"
#include "ombrix/vault/snapshots.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault::hardening_test {
namespace {

using ombrix::testing::TempFolder;

// Creates the missing parent folders and replaces a file that is already there, so tests can call
// it again to reset a file.
void write_file(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A missing file reads as an empty string. Don't call it on a pipe: opening one for reading waits
// until somebody writes.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything under `dir` without following links: kind, content of files and
// link targets, so any change outside the vault shows.
std::map<std::string, std::string> listing(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // The loop ends at the first error, so a folder that does not exist gives an empty map. By
    // default the iterator does not enter folders that are links.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string key = p.lexically_relative(dir).string();
        // Links must be tested first, because is_directory follows them and would report a link to
        // a folder as a folder.
        if (it->is_symlink(ec)) {
            out[key] = "link:" + fs::read_symlink(p, ec).string();
        } else if (it->is_directory(ec)) {
            out[key] = "dir";
        } else {
            // The content itself is stored, so a change that keeps the size is noticed too.
            out[key] = "file:" + read_file(p);
        }
    }
    return out;
}

// base/vault is the vault; base/outside must never change. The vault holds
// `out -> ../outside` and `up -> ..`, a note with a task and a mention, a
// folder and an item in the trash.
class Hostile : public ::testing::Test {
protected:
    // Builds the outside folder and the vault, then records the state that the later checks
    // compare with. The recording has to come last, or the fixture's own files would count as
    // changes.
    void SetUp() override {
        root_ = base_.path() / "vault";
        outside_ = base_.path() / "outside";
        write_file(outside_ / "secret.md", "- [ ] secret task Alpha\n");
        write_file(outside_ / "sub/deep.md", "deep");
        write_file(root_ / "note.md", "- [ ] task\nAlpha here\n");
        write_file(root_ / "sub/inner.md", "inner");
        write_file(root_ / ".trash/item.md", "trashed");
        // The target is relative to the folder that holds the link, so `out` leads from base/vault
        // to base/outside.
        fs::create_directory_symlink("../outside", root_ / "out");
        fs::create_directory_symlink("..", root_ / "up");
        before_ = listing(outside_);
        base_entries_ = top_entries();
    }

    // The names directly in the base folder. They show a file created beside the vault, which a
    // listing of `outside` alone would miss. Directories are read in no fixed order, hence the
    // sorting.
    std::vector<std::string> top_entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(base_.path())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Compares contents, link targets and names with what SetUp recorded. The checks are
    // non-fatal, so a loop can go on and report further combinations.
    void expect_outside_untouched(const std::string& what) {
        EXPECT_EQ(listing(outside_), before_) << what;
        EXPECT_EQ(top_entries(), base_entries_) << what;
    }

    TempFolder base_;
    fs::path root_, outside_;
    // State of `outside` at the end of SetUp. It stays valid for a whole test because only the
    // vault is ever rebuilt.
    std::map<std::string, std::string> before_;
    std::vector<std::string> base_entries_;
};

// Refused means the call must fail, whichever call it is. Either leaves the result open, since it
// depends on the call, but the outside must still stay as it was and a failure must still carry a
// message.
enum class Expect { Refused, Either };

struct CraftedPath {
    std::string name;
    fs::path path;  // relative to the vault root, or absolute
    Expect expect;
};

// The NUL case passes its length, 41, because a string built from the literal alone would end at
// the NUL: 20 bytes before it, the NUL, and 20 after it. The percent-encoded path names a folder
// that is really called %2e%2e, since nothing here should decode it. The last name has 303 bytes,
// more than the 255 that common file systems allow.
std::vector<CraftedPath> crafted_paths(const fs::path& base) {
    return {
        {"dot-dot", "../outside/secret.md", Expect::Refused},
        {"dot-dot inside a folder", "sub/../../outside/secret.md", Expect::Refused},
        {"absolute outside", base / "outside/secret.md", Expect::Refused},
        // Cut at the NUL, the text leads outside; read whole, it stays in.
        {"NUL inside", fs::path(std::string("../outside/secret.md\0/../../vault/note.md", 41)),
         Expect::Refused},
        {"percent-encoded dot-dot is literal", "%2e%2e/outside/secret.md", Expect::Either},
        {"trailing slash", "../outside/", Expect::Refused},
        {"empty", "", Expect::Either},
        {"dot", ".", Expect::Either},
        {"symlink out", "out/secret.md", Expect::Refused},
        {"symlink out, folder", "out/sub", Expect::Refused},
        {"symlink to the parent", "up/outside/secret.md", Expect::Refused},
        {"300-byte name", std::string(300, 'n') + ".md", Expect::Either},
    };
}

using PathCall = std::function<core::VoidResult(Vault&, const fs::path&)>;

// Drops the value and keeps the error, so calls with different result types fit the one PathCall
// signature.
template <typename T>
core::VoidResult as_void(const core::Result<T>& result) {
    if (result) return {};
    return core::fail(result.error());
}

// One entry for each way a path can enter the vault's functions. The crafted path takes one
// argument and the others get ordinary values, and move_entry appears twice because both its
// source and its target are paths. A new function that takes a path belongs in this list, since
// the test below covers only what stands here.
std::vector<std::pair<std::string, PathCall>> path_calls() {
    return {
        {"read_raw", [](Vault& v, const fs::path& p) { return as_void(v.read_raw(p)); }},
        {"read_cached_note",
         [](Vault& v, const fs::path& p) { return as_void(v.read_cached_note(p)); }},
        {"read_note", [](Vault& v, const fs::path& p) { return as_void(v.read_note(p)); }},
        {"read_note_full",
         [](Vault& v, const fs::path& p) { return as_void(v.read_note_full(p)); }},
        {"write_raw", [](Vault& v, const fs::path& p) { return v.write_raw(p, "pwned"); }},
        {"write_bytes", [](Vault& v, const fs::path& p) { return as_void(v.write_bytes(p, "x")); }},
        {"delete_entry", [](Vault& v, const fs::path& p) { return v.delete_entry(p); }},
        {"restore_from_trash",
         [](Vault& v, const fs::path& p) { return as_void(v.restore_from_trash(p)); }},
        {"move_entry source",
         [](Vault& v, const fs::path& p) { return as_void(v.move_entry(p, "sub")); }},
        {"move_entry target",
         [](Vault& v, const fs::path& p) { return as_void(v.move_entry("note.md", p)); }},
        {"rename_entry",
         [](Vault& v, const fs::path& p) { return as_void(v.rename_entry(p, "renamed.md")); }},
        {"create_folder",
         [](Vault& v, const fs::path& p) { return as_void(v.create_folder(p, "made")); }},
        {"create_file_with_ext",
         [](Vault& v, const fs::path& p) {
             // The crafted path is the folder to create in, while the file name itself is an
             // ordinary one.
             return as_void(v.create_file_with_ext(p, "made", "md", "x"));
         }},
        {"duplicate_file",
         [](Vault& v, const fs::path& p) { return as_void(v.duplicate_file(p, "copy")); }},
        {"encrypt_note_file",
         [](Vault& v, const fs::path& p) { return v.encrypt_note_file(p, "pw"); }},
        {"save_encrypted_note",
         [](Vault& v, const fs::path& p) { return v.save_encrypted_note(p, "pwned", "pw"); }},
        {"decrypt_note_file",
         [](Vault& v, const fs::path& p) { return v.decrypt_note_file(p, "pw"); }},
        {"read_note_with_password",
         [](Vault& v, const fs::path& p) {
             return as_void(v.read_note_with_password(p, std::string_view("pw")));
         }},
        {"create_snapshot",
         [](Vault& v, const fs::path& p) { return as_void(create_snapshot(v, p, std::nullopt)); }},
        {"diff_snapshot",
         [](Vault& v, const fs::path& p) { return as_void(diff_snapshot(v, p, "1_00000000")); }},
        {"restore_snapshot",
         [](Vault& v, const fs::path& p) { return as_void(restore_snapshot(v, p, "1_00000000")); }},
        {"complete_task_at_line",
         [](Vault& v, const fs::path& p) { return as_void(complete_task_at_line(v, p, 1)); }},
        {"link_mention_in_note",
         [](Vault& v, const fs::path& p) { return as_void(link_mention_in_note(v, p, "Alpha")); }},
    };
}

// Tries every call with every crafted path. The outside is compared after each single call, so a
// failure names the exact pair that caused it.
TEST_F(Hostile, NoPathFromOutsideReachesOutTheRoot) {
    const auto paths = crafted_paths(base_.path());
    const auto calls = path_calls();
    for (const auto& crafted : paths) {
        for (const auto& [call_name, call] : calls) {
            const std::string what = call_name + " with " + crafted.name;
            // A fresh vault each time: a successful call may change it.
            fs::remove_all(root_);
            // Rebuilds the inside of the vault as SetUp made it, so keep the two in step. Removing
            // the old vault deleted the links themselves and not what they point to, which is why
            // `outside` needs no rebuilding.
            write_file(root_ / "note.md", "- [ ] task\nAlpha here\n");
            write_file(root_ / "sub/inner.md", "inner");
            write_file(root_ / ".trash/item.md", "trashed");
            fs::create_directory_symlink("../outside", root_ / "out");
            fs::create_directory_symlink("..", root_ / "up");
            // Opened only after the links exist, so the first scan already meets them.
            auto vault = Vault::open(root_);
            ASSERT_TRUE(vault) << what;
            auto result = call(*vault, crafted.path);
            if (crafted.expect == Expect::Refused) {
                EXPECT_FALSE(result) << what;
            }
            // A call may fail for its own reasons, such as a missing file, but never without a
            // message.
            if (!result) {
                EXPECT_FALSE(result.error().full_message().empty()) << what;
            }
            expect_outside_untouched(what);
        }
    }
}

// Ties each kind of refusal to its own words in the message, then checks the one path that
// restore_from_trash has to accept.
TEST_F(Hostile, RefusalsSayWhy) {
    auto vault = Vault::open(root_);
    ASSERT_TRUE(vault);
    // The length 9 keeps the NUL and the x after it. Cut at the NUL, the name would be note.md, a
    // note that exists and would be read.
    auto nul = vault->read_raw(fs::path(std::string("note.md\0x", 9)));
    ASSERT_FALSE(nul);
    EXPECT_NE(nul.error().full_message().find("NUL"), std::string::npos);
    // The file does not exist outside either, so the refusal has to come from where the path leads
    // and not from a failed lookup.
    auto escape = vault->write_raw("../outside/new.md", "x");
    ASSERT_FALSE(escape);
    EXPECT_NE(escape.error().full_message().find("outside the vault"), std::string::npos);
    // This path has no dots and looks as if it stayed inside. Only following `out` shows that it
    // leaves.
    auto linked = vault->read_raw("out/secret.md");
    ASSERT_FALSE(linked);
    EXPECT_NE(linked.error().full_message().find("symbolic link"), std::string::npos);
    // Only direct items of the trash come back from it.
    auto not_trash = vault->restore_from_trash("note.md");
    // The note is an existing file inside the vault, so being inside is not enough for this call.
    // It must also still be in its place afterwards.
    ASSERT_FALSE(not_trash);
    EXPECT_NE(not_trash.error().message().find("Not an item of the trash"), std::string::npos);
    EXPECT_TRUE(fs::exists(root_ / "note.md"));
    auto restored = vault->restore_from_trash(".trash/item.md");
    ASSERT_TRUE(restored) << restored.error().full_message();
    // Reads through the returned path, so the test depends neither on the name nor on the folder
    // the item was restored to.
    EXPECT_EQ(read_file(*restored), "trashed");
    expect_outside_untouched("refusals");
}

// The other side of the policy: the tree shows a folder linked from outside
// but never descends into it (a link to "/" would list the whole disk);
// paths through links that stay inside read.
TEST_F(Hostile, TreeNeverDescendsIntoFoldersLinkedFromOutside) {
    auto vault = Vault::open(root_);
    ASSERT_TRUE(vault);
    std::vector<std::string> rels;
    for (const auto& node : vault->collect_files()) rels.push_back(node.rel_path.string());
    // The linked folder may have a node of its own, but none of the files behind it may be
    // collected.
    EXPECT_EQ(std::find(rels.begin(), rels.end(), "out/secret.md"), rels.end());
    const auto out = std::ranges::find_if(vault->tree().children,
                                          [](const FileTreeNode& n) { return n.name == "out"; });
    // Must be an ASSERT, because the lines after it use the node that was found.
    ASSERT_NE(out, vault->tree().children.end());
    EXPECT_TRUE(out->is_folder());
    EXPECT_TRUE(out->children.empty());
    // The path from outside is refused.
    EXPECT_FALSE(vault->read_raw(root_ / "out/secret.md"));
    // A link that stays inside the vault is fine from outside too.
    fs::create_directory_symlink("sub", root_ / "alias");
    // The link was made after the vault was opened and the tree is not refreshed in between, so
    // reading does not depend on the last scan knowing the path.
    auto inside = vault->read_raw("alias/inner.md");
    ASSERT_TRUE(inside) << inside.error().full_message();
    EXPECT_EQ(*inside, "inner");
    // A path through `up` that comes back into the vault is inside.
    EXPECT_TRUE(vault->read_raw("up/vault/note.md"));
}

TEST_F(Hostile, ImportNeverWritesThroughALinkedFolder) {
    TempFolder source;
    // The source has a real folder with the same name as the link in the vault. Copied by name
    // alone, evil.md would pass through `out` and land in the outside folder.
    write_file(source.path() / "out/evil.md", "evil");
    write_file(source.path() / "fine.md", "fine");
    auto vault = Vault::open(root_);
    ASSERT_TRUE(vault);
    auto imported = vault->import_folder(source.path());
    // The import as a whole reports failure, although fine.md has nothing wrong with it.
    EXPECT_FALSE(imported);
    expect_outside_untouched("import");
}

// A folder of 63 entries to import: six level folders side by side, each
// with one note, the first five linking ten times each to the next level
// (followed along every path that is 10^5 copies of the last level), plus
// a note at the top, a link to a folder outside and a link to a file
// outside.
struct LinkMaze {
    // Builds the maze below `base`, with the folder for the outside files next to it. The source
    // and a vault under the same base are separate folders, so an import never reads its own
    // output.
    explicit LinkMaze(const fs::path& base) : source(base / "maze"), outside(base / "secrets") {
        write_file(outside / "id_rsa.md", "PRIVATE KEY");
        write_file(source / "top.md", "top");
        for (int level = 0; level < 6; ++level) {
            const fs::path folder = source / ("L" + std::to_string(level));
            write_file(folder / ("note" + std::to_string(level) + ".md"), "level");
            // The last level has no further level to link to.
            if (level == 5) continue;
            for (int k = 0; k < 10; ++k) {
                // The target is relative to the folder holding the link: from maze/L0, ../L1 is
                // maze/L1. That folder is made only in the next round, which is fine because a
                // link can be created before its target exists.
                fs::create_directory_symlink("../L" + std::to_string(level + 1),
                                             folder / ("next" + std::to_string(k)));
            }
        }
        fs::create_directory_symlink(outside, source / "keys");
        fs::create_symlink(outside / "id_rsa.md", source / "key.md");
    }
    fs::path source;
    fs::path outside;
};

// Every file under `dir`, as paths relative to it.
std::vector<std::string> files_under(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) out.push_back(entry.path().lexically_relative(dir).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ImportBounds, EachRealFolderOnceAndNothingFromOutside) {
    TempFolder base;
    LinkMaze maze(base.path());
    // The folder does not exist at this point, and opening it has to work all the same.
    auto vault = Vault::open(base.path() / "vault");
    ASSERT_TRUE(vault);
    std::vector<size_t> progress;
    auto summary = vault->import_folder(maze.source, {.on_progress = [&](const ImportSummary& s) {
                                            progress.push_back(s.files());
                                        }});
    ASSERT_TRUE(summary) << summary.error().full_message();
    // Six notes from the levels plus top.md. Were the links followed along each path, the last
    // level alone would give 100000 copies.
    EXPECT_EQ(summary->notes, 7u);
    EXPECT_EQ(summary->attachments, 0u);
    EXPECT_EQ(summary->stopped_at, ImportLimit::None);
    // Progress is reported once per file and after the file has been counted, so the first call
    // sees 1 and the last one the full number.
    EXPECT_EQ(progress, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(files_under(base.path() / "vault"),
              (std::vector<std::string>{"L0/note0.md", "L1/note1.md", "L2/note2.md", "L3/note3.md",
                                        "L4/note4.md", "L5/note5.md", "top.md"}));
    // The links to levels already copied and the links out make nothing.
    EXPECT_FALSE(fs::exists(base.path() / "vault/L0/next0"));
    EXPECT_FALSE(fs::exists(base.path() / "vault/keys"));
    EXPECT_FALSE(fs::exists(base.path() / "vault/key.md"));
}

// Follows two links that stay inside the source. The folder `a` can also be reached as 0-alias and
// must be copied once, under its own name. The folder `.hidden` is left out under its own name and
// comes in as `shown`.
TEST(ImportBounds, AFolderLinkInsideIsCopiedOnceByItsPlainPathElseByTheLink) {
    TempFolder base;
    const fs::path source = base.path() / "source";
    write_file(source / "a/inner.md", "inner");
    write_file(source / ".hidden/kept.md", "kept");
    // Sorted before "a": the plain path still wins.
    fs::create_directory_symlink("a", source / "0-alias");
    // A hidden folder is reached only through a link to it.
    fs::create_directory_symlink(".hidden", source / "shown");
    auto vault = Vault::open(base.path() / "vault");
    ASSERT_TRUE(vault);
    auto summary = vault->import_folder(source);
    ASSERT_TRUE(summary) << summary.error().full_message();
    // The comparison is exact, so a second copy as 0-alias/inner.md or a folder .hidden in the
    // vault would fail it.
    EXPECT_EQ(files_under(base.path() / "vault"),
              (std::vector<std::string>{"a/inner.md", "shown/kept.md"}));
}

// A limit counts as reached only when a file had to be left out because of it: 7 files with
// max_files 7 end with None. With 12 bytes two notes fit in any order, as 5 + 5 = 10 or 3 + 5 = 8,
// and a third would make at least 13. With 2 bytes not even the smallest file fits.
TEST(ImportBounds, LimitsStopTheImportAndSayWhich) {
    struct Case {
        const char* what;
        ImportOptions options;
        // Number of files expected both in the summary and on disk.
        size_t files;
        ImportLimit stopped_at;
    } cases[] = {
        {"no limit reached", {}, 7, ImportLimit::None},
        {"file count", {.max_files = 3}, 3, ImportLimit::Files},
        {"file count equal to the files", {.max_files = 7}, 7, ImportLimit::None},
        // Each note is 5 or 3 bytes.
        {"bytes", {.max_bytes = 12}, 2, ImportLimit::Bytes},
        {"a single file over the byte limit", {.max_bytes = 2}, 0, ImportLimit::Bytes},
    };
    for (const Case& c : cases) {
        TempFolder base;
        // Each case gets its own source and target, so files from one run cannot be counted in the
        // next.
        LinkMaze maze(base.path());
        const fs::path root = base.path() / "vault";
        fs::create_directories(root);
        // Reaching a limit is not an error: the call succeeds, and stopped_at tells the caller
        // that the copy is incomplete.
        auto summary = import_folder_into(root, maze.source, c.options);
        ASSERT_TRUE(summary) << c.what;
        EXPECT_EQ(summary->files(), c.files) << c.what;
        EXPECT_EQ(summary->stopped_at, c.stopped_at) << c.what;
        EXPECT_EQ(files_under(root).size(), c.files) << c.what;
        // The size has to be tested before a file is copied. Tested afterwards, the sum would
        // already be past the limit.
        EXPECT_LE(summary->bytes, c.options.max_bytes) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Special files

class SpecialFiles : public ::testing::Test {
protected:
    // Puts one normal note beside two pipes, one named like a note and one with another extension.
    // Opening a pipe that nobody writes to blocks, and the signal from alarm ends the whole
    // process after 60 seconds.
    void SetUp() override {
        // A hang fails the run instead of stalling it.
        alarm(60);
        // The text contains the word "pipe" on purpose, so that the search below has one true hit.
        write_file(dir_.path() / "a.md", "alpha pipe");
        ASSERT_EQ(::mkfifo((dir_.path() / "pipe.md").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((dir_.path() / "x.bin").c_str(), 0600), 0);
    }
    // Cancels the alarm, which would otherwise end the process during some later test.
    void TearDown() override { alarm(0); }
    TempFolder dir_;
};

TEST_F(SpecialFiles, PipesNeverBlockOpeningScanningReadingOrSearching) {
    auto vault = Vault::open(dir_.path());
    ASSERT_TRUE(vault);
    // Left out of the tree.
    auto files = vault->collect_files();
    // One entry out of three files: neither pipe is listed, whatever its extension.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "a.md");
    vault->refresh_tree();
    EXPECT_EQ(vault->collect_files().size(), 1u);
    EXPECT_EQ(vault->preload_notes(1), 1u);
    // The word stands in the text of a.md and also in the name pipe.md, so a single result shows
    // that the pipe is not searched.
    EXPECT_EQ(search_vault(*vault, "pipe").size(), 1u);
    // Named directly, a pipe is a clear error.
    for (const char* name : {"pipe.md", "x.bin"}) {
        auto read = vault->read_raw(name);
        ASSERT_FALSE(read) << name;
        EXPECT_NE(read.error().full_message().find("not a regular file"), std::string::npos)
            << read.error().full_message();
        // Reading without a password is a separate way to the file, and it must fail as well
        // instead of waiting.
        EXPECT_FALSE(vault->read_note_with_password(name, std::nullopt)) << name;
    }
    // Encrypting, taking a snapshot and duplicating all need the file's content first, so each of
    // them could block if it opened the pipe.
    EXPECT_FALSE(vault->encrypt_note_file("pipe.md", "pw"));
    EXPECT_FALSE(create_snapshot(*vault, "pipe.md", std::nullopt));
    EXPECT_FALSE(vault->duplicate_file("pipe.md", "copy"));
    // A link to a pipe is left out like the pipe.
    fs::create_symlink("pipe.md", dir_.path() / "to-pipe.md");
    // The link is named like a note, so it can be left out only by looking at what it points to.
    vault->refresh_tree();
    EXPECT_EQ(vault->collect_files().size(), 1u);
}

// ---------------------------------------------------------------------------
// Saving through links, encryption and hard links

TEST(SavingThroughLinks, ANoteThatIsALinkStaysOne) {
    TempFolder dir;
    write_file(dir.path() / "notes/real.md", "old");
    fs::create_symlink("notes/real.md", dir.path() / "link.md");
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault);
    // Putting a new file in the place of link.md would turn the link into a separate note and
    // leave notes/real.md with the old text. The checks that follow look at both ends.
    ASSERT_TRUE(vault->write_raw("link.md", "new"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.md"));
    EXPECT_EQ(read_file(dir.path() / "notes/real.md"), "new");
    EXPECT_EQ(*vault->read_raw("link.md"), "new");

    // Encrypting writes the payload to the target too.
    ASSERT_TRUE(vault->encrypt_note_file("link.md", "pw"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.md"));
    // An encrypted file is recognised here by its first four characters. They must appear in the
    // target, not in a new file at the link's place.
    EXPECT_TRUE(read_file(dir.path() / "notes/real.md").starts_with("VTGE"));
    ASSERT_TRUE(vault->decrypt_note_file("link.md", "pw"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.md"));
    EXPECT_EQ(read_file(dir.path() / "notes/real.md"), "new");
    // No temporary file stays behind anywhere.
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        // The search goes into the subfolders too, because a save through the link may put its
        // temporary file next to the target, in notes.
        EXPECT_FALSE(core::is_temp_file_name(e.path().filename().string())) << e.path();
    }
}

TEST(SavingThroughLinks, ALinkToANoteOutsideIsNotWrittenThrough) {
    TempFolder base;
    write_file(base.path() / "outside.md", "keep");
    write_file(base.path() / "vault/a.md", "a");
    fs::create_symlink("../outside.md", base.path() / "vault/link.md");
    auto vault = Vault::open(base.path() / "vault");
    ASSERT_TRUE(vault);
    // Both ways of writing are tried, since each has to resolve the link before it touches a file.
    EXPECT_FALSE(vault->write_raw("link.md", "changed"));
    EXPECT_FALSE(vault->encrypt_note_file("link.md", "pw"));
    EXPECT_EQ(read_file(base.path() / "outside.md"), "keep");
    // The link must also survive as a link: replacing it with a regular file would keep outside.md
    // intact and still be wrong.
    EXPECT_TRUE(fs::is_symlink(base.path() / "vault/link.md"));
}

// A hard link is a second name for the same file. If saving puts a new file under one name, the
// other name keeps the old one, so encrypting a.md would leave its plain text readable as b.md.
// The call therefore refuses and changes nothing.
TEST(Encryption, ANoteWithOtherHardLinksIsRefused) {
    TempFolder dir;
    write_file(dir.path() / "a.md", "plain secret");
    fs::create_hard_link(dir.path() / "a.md", dir.path() / "b.md");
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault);
    auto encrypted = vault->encrypt_note_file("a.md", "pw");
    ASSERT_FALSE(encrypted);
    EXPECT_NE(encrypted.error().message().find("hard links"), std::string::npos);
    EXPECT_EQ(read_file(dir.path() / "a.md"), "plain secret");
    EXPECT_FALSE(vault->is_file_encrypted("a.md"));
    // Once it is the only name, it encrypts.
    fs::remove(dir.path() / "b.md");
    // The refusal depends on the number of names at the time of the call, so removing the other
    // name is enough and the vault need not be opened again.
    EXPECT_TRUE(vault->encrypt_note_file("a.md", "pw"));
}

// Saving the text of an open encrypted note: the same confinement and
// hard-link rule as encrypting it.
TEST(Encryption, SavingAnEncryptedNoteKeepsLinksAndNeverLeavesPlainText) {
    // Sets up three notes for three situations: `a` behind a symbolic link, `b` with a second hard
    // link while still plain, and `c`, which gets its second name only after it has been
    // encrypted.
    TempFolder dir;
    write_file(dir.path() / "real/a.md", "plain a");
    fs::create_symlink("real/a.md", dir.path() / "link.md");
    write_file(dir.path() / "b.md", "plain b");
    fs::create_hard_link(dir.path() / "b.md", dir.path() / "b2.md");
    write_file(dir.path() / "c.md", "plain c");
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault);

    // Through a symbolic link: the target holds the payload, the link stays.
    ASSERT_TRUE(vault->save_encrypted_note("link.md", "secret a", "pw"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.md"));
    EXPECT_EQ(read_file(dir.path() / "real/a.md").find("secret"), std::string::npos);
    auto a = vault->read_note_with_password("link.md", std::string_view("pw"));
    ASSERT_TRUE(a) << a.error().full_message();
    // The second part of the result is the body, and it must be the newly saved text and not the
    // earlier "plain a".
    EXPECT_EQ(a->second, "secret a");

    // A plain note with another name: refused, both names keep their text.
    auto b = vault->save_encrypted_note("b.md", "secret b", "pw");
    ASSERT_FALSE(b);
    EXPECT_NE(b.error().full_message().find("hard links"), std::string::npos);
    // Both names are read: a refusal that came after writing through the shared file would have
    // changed both.
    EXPECT_EQ(read_file(dir.path() / "b.md"), "plain b");
    EXPECT_EQ(read_file(dir.path() / "b2.md"), "plain b");

    // A note that already holds a payload leaves only a payload under its
    // other name: the save goes on.
    ASSERT_TRUE(vault->encrypt_note_file("c.md", "pw"));
    // The order matters: linked before the encryption, c.md would be refused like b.md.
    fs::create_hard_link(dir.path() / "c.md", dir.path() / "c2.md");
    ASSERT_TRUE(vault->save_encrypted_note("c.md", "secret c", "pw"));
    EXPECT_TRUE(vault->is_file_encrypted(vault->root() / "c.md"));
    auto c = vault->read_note_with_password("c.md", std::string_view("pw"));
    ASSERT_TRUE(c) << c.error().full_message();
    EXPECT_EQ(c->second, "secret c");
    // c2.md may hold an older version than c.md after the save, but whatever it holds must not be
    // the plain text.
    EXPECT_EQ(read_file(dir.path() / "c2.md").find("plain"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Temporary files and long names

TEST(LongNames, AnyNameTheFileSystemTakesCanBeSaved) {
    TempFolder dir;
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault);
    std::string chinese;
    for (int i = 0; i < 85; ++i) chinese += "字";  // 255 bytes
    std::string chinese_note;
    // These characters take 3 bytes each in UTF-8: 84 of them are 252 bytes, and the extension
    // adds 3. The limit counts bytes, not characters.
    for (int i = 0; i < 84; ++i) chinese_note += "文";
    chinese_note += ".md";  // 255 bytes
    for (const std::string& name : {std::string(252, 'a') + ".md", chinese, chinese_note}) {
        ASSERT_EQ(name.size(), 255u);
        // The name is saved twice because creating a file and replacing an existing one are
        // different situations.
        ASSERT_TRUE(vault->write_raw(name, "first")) << name;
        auto again = vault->write_raw(name, "second");
        ASSERT_TRUE(again) << again.error().full_message();
        EXPECT_EQ(read_file(dir.path() / name), "second");
    }
    // One byte more is the file system's own refusal, reported as such.
    auto too_long = vault->write_raw(std::string(253, 'a') + ".md", "x");
    ASSERT_FALSE(too_long);
    EXPECT_NE(too_long.error().full_message().find("Failed to write file at"), std::string::npos);
}

// Opening a vault deletes a leftover only if both its name and its age fit. The name must be
// .~ombrix- followed by exactly six characters, and the file must not be recent, since a recent
// one may belong to a save that is still running.
TEST(StaleTemps, OldLeftoversOfOursGoAtOpenOthersStay) {
    TempFolder dir;
    write_file(dir.path() / "a.md", "a");
    const fs::path old_root = dir.path() / ".~ombrix-Ab12Cd";
    const fs::path old_nested = dir.path() / "sub/.~ombrix-zzzzzz";
    // Its name fits, with six characters after the prefix, but it keeps its new date and has to
    // stay.
    const fs::path fresh = dir.path() / ".~ombrix-fresh1";
    // The right prefix with eight characters after it, and on the next line with three: a prefix
    // alone is not enough to delete somebody's file.
    const fs::path not_ours_long = dir.path() / ".~ombrix-toolong1";
    const fs::path not_ours_short = dir.path() / ".~ombrix-abc";
    const fs::path not_ours = dir.path() / ".a.md.1234abcd.tmp";
    for (const auto& p : {old_root, old_nested, fresh, not_ours_long, not_ours_short, not_ours}) {
        write_file(p, "partial");
    }
    auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    // `fresh` is left out of this list on purpose. Two minutes is past the age limit that open
    // uses when no other is given.
    for (const auto& p : {old_root, old_nested, not_ours_long, not_ours_short, not_ours}) {
        fs::last_write_time(p, two_minutes_ago);
    }
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault);
    EXPECT_FALSE(fs::exists(old_root));
    // The leftover in the subfolder goes too, so the sweep covers more than the top folder.
    EXPECT_FALSE(fs::exists(old_nested));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(not_ours_long));
    EXPECT_TRUE(fs::exists(not_ours_short));
    EXPECT_TRUE(fs::exists(not_ours));
    EXPECT_EQ(read_file(dir.path() / "a.md"), "a");
}

// The scan never enters the hidden snapshot folders: each is swept when a
// snapshot is written there or listed.
TEST(StaleTemps, SnapshotFoldersAreSweptWhenUsed) {
    TempFolder dir;
    write_file(dir.path() / "a.md", "a");
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault);
    // The folder need not exist yet, as write_file creates it together with the first leftover.
    const fs::path folder = snapshots_dir_for(*vault, "a.md");
    const fs::path old_temp = folder / ".~ombrix-Ab12Cd";
    const fs::path fresh_temp = folder / ".~ombrix-fresh1";
    // Puts both leftovers back and makes one of them old. It is called again before the listing,
    // because the snapshot has already removed the old one by then.
    auto leave_temps = [&] {
        write_file(old_temp, "partial");
        write_file(fresh_temp, "partial");
        fs::last_write_time(old_temp, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    };
    // Comes after the vault was opened, so it cannot be the opening that removes the old file.
    leave_temps();
    ASSERT_TRUE(create_snapshot(*vault, "a.md", std::nullopt));
    EXPECT_FALSE(fs::exists(old_temp));
    EXPECT_TRUE(fs::exists(fresh_temp));
    leave_temps();
    // The result is the one snapshot taken above: leftovers in the folder are not listed as
    // snapshots.
    EXPECT_EQ(list_snapshots(*vault, "a.md").size(), 1u);
    EXPECT_FALSE(fs::exists(old_temp));
    EXPECT_TRUE(fs::exists(fresh_temp));
}

// A child saves one note over and over and is killed at random moments: the
// note is always one whole version, and reopening leaves none of our
// temporary files.
TEST(CrashSafety, KilledSavesLeaveAWholeNoteAndNoTemporaryFile) {
    TempFolder dir;
    // The versions differ in length and content, with 200001, 14 and 100001 bytes, so a cut or
    // mixed note equals none of them.
    const std::vector<std::string> versions = {
        std::string(200'000, 'a') + "\n",
        "short version\n",
        std::string(50'000, 'c') + "\n" + std::string(50'000, 'd'),
    };
    write_file(dir.path() / "note.md", versions[0]);
    std::mt19937 rng(2024);
    // Between 0.2 and 8 milliseconds, so that the kill falls at different points of a save from
    // round to round.
    std::uniform_int_distribution<int> delay_us(200, 8000);
    for (int round = 0; round < 60; ++round) {
        // The child sends one byte through this pipe when its vault is open. Without it, the kill
        // could hit the opening and no save would be interrupted.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // With an age limit of one hour the child leaves the temporary files of earlier rounds
            // alone, so the final open below has something to clear.
            auto vault = Vault::open(dir.path(), {.stale_temp_age = std::chrono::hours(1)});
            // _exit skips the normal clean-up at the end of a process. The child shares the test's
            // state by copy, and an ordinary exit could run clean-up that belongs to the parent.
            // The different codes tell which step failed.
            if (!vault) ::_exit(2);
            char go = 1;
            if (::write(ready[1], &go, 1) != 1) ::_exit(3);
            // Has no end of its own: the child leaves this loop through the kill or through a
            // failed save.
            for (size_t i = 0;; ++i) {
                if (!vault->write_raw("note.md", versions[i % versions.size()])) ::_exit(4);
            }
        }
        ::close(ready[1]);
        char go = 0;
        // The parent has closed its writing end by now, so if the child dies early this read
        // returns 0 instead of waiting forever.
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delay_us(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing can write to the note while it is read
        // below.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Fails if the child ended by itself, with one of its exit codes, instead of being killed
        // during its work.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " status " << status;
        std::string now = read_file(dir.path() / "note.md");
        EXPECT_NE(std::find(versions.begin(), versions.end(), now), versions.end())
            << "round " << round << ": a torn note of " << now.size() << " bytes";
    }
    // With an age limit of zero, even a leftover from the last round counts as old. This is usable
    // here because no save is running any more.
    auto reopened = Vault::open(dir.path(), {.stale_temp_age = std::chrono::seconds(0)});
    ASSERT_TRUE(reopened);
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(core::is_temp_file_name(e.path().filename().string())) << e.path();
    }
}

// ---------------------------------------------------------------------------
// Mentions on one huge line

TEST(HugeLines, MentionAtTheEndOfAHugeLineIsFoundAndLinked) {
    TempFolder dir;
    std::string line;
    line.reserve(3'000'000);
    // A piece takes 12 bytes for 8 characters, so byte and character positions drift apart along
    // the line. A link placed by the wrong count would land far from the word.
    for (int i = 0; i < 200'000; ++i) line += "文字 text ";
    line += "see Target.";
    write_file(dir.path() / "Target.md", "t");
    write_file(dir.path() / "big.md", line + "\nnext\n");
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault);
    auto found = find_unlinked_mentions(*vault, "Target");
    ASSERT_EQ(found.size(), 1u);
    // Lines are counted from 1, and the huge line is the first.
    EXPECT_EQ(found[0].line, 1u);
    // The name is given in lower case while the text has a capital. The link therefore keeps the
    // written word as its label: [[target|Target]].
    auto linked = link_mention_in_note(*vault, "big.md", "target");
    ASSERT_TRUE(linked);
    EXPECT_TRUE(*linked);
    // Takes the 7 bytes of "Target." off the line and appends the link with the full stop, so the
    // rest of the line and the lines after it must be unchanged.
    EXPECT_EQ(read_file(dir.path() / "big.md"),
              line.substr(0, line.size() - 7) + "[[target|Target]].\nnext\n");
}

}  // namespace
}  // namespace ombrix::vault::hardening_test
