/*
 * Exercises a vault's file watcher against a real temporary folder, with changes made both through
 * the vault and by shell scripts in another process. Each fixture test starts from three notes
 * written before the vault opens, makes its changes, then polls the vault. The reported events
 * pile up in one list that the checks search. A check that something was not reported holds only
 * after a later change has been seen, since news arrives in its own time. Two plain tests at the
 * end cover the path filter and opening a file as a vault.
 */
#include "ombrix/vault/vault_watcher.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

// POSIX leaves this declaration to the program. Passing it on gives the child shell the same
// environment as the test.
extern char** environ;

namespace ombrix::vault::watcher_test {
namespace {

using testing::TempFolder;
using Kind = VaultEventKind;

// Runs a fixed shell script in `dir` in another process and waits for it.
void run_script(const fs::path& dir, const std::string& script) {
    // The folder arrives as `$1` rather than being pasted into the script, so spaces or quotes in
    // its path need no escaping. After `-c` and the script, the next argument becomes `$0`, which
    // is why a second "sh" stands before the folder.
    std::string full = "cd \"$1\" && " + script;
    std::vector<std::string> args = {"sh", "-c", full, "sh", dir.string()};
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so that vector must not change or go away
    // before the spawn. The null added afterwards ends the list, as exec-style calls require.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The call returns an error number instead of setting `errno`, hence the comparison with 0. A
    // failed ASSERT leaves only this helper, and the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(::posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Steps joined with `&&` make the shell exit non-zero as soon as one fails, so a half-done
    // script shows up here with its text.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script;
}

// Holds the temporary folder, the vault opened on it and the events polled so far. Tests share
// nothing, because gtest builds a new fixture object for each.
class VaultWatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The notes are written before the vault opens, so their creation is not among the changes
        // the tests wait for. A fatal failure in SetUp keeps the test body from running.
        folder.write("Cached.md", "cached text\n");
        folder.write("Other.md", "other text\n");
        folder.write("sub/Deep.md", "deep\n");
        auto opened = Vault::open(folder.path());
        ASSERT_TRUE(opened);
        vault.emplace(std::move(*opened));
        ASSERT_TRUE(vault->has_watcher());
    }

    fs::path root() const { return vault->root(); }

    // Polls until an event of `kind` for `rel` has been reported (the
    // watcher is asynchronous; the deadline is generous and not measured).
    bool poll_until(Kind kind, const fs::path& rel) {
        VaultEvent wanted{kind, root() / rel};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Events are kept even when they are not the wanted one, so later `saw` checks can
            // find them. An event recorded by an earlier call also satisfies this one, so a test
            // that waits for a repeat must clear `seen` first.
            for (auto& event : vault->poll_events()) seen.push_back(std::move(event));
            if (std::find(seen.begin(), seen.end(), wanted) != seen.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Looks only at what has already been polled and does not wait. A false result means little
    // unless a later change has been polled first.
    bool saw(Kind kind, const fs::path& rel) const {
        VaultEvent wanted{kind, root() / rel};
        return std::find(seen.begin(), seen.end(), wanted) != seen.end();
    }

    bool saw_any_under(const fs::path& rel) const {
        return std::any_of(seen.begin(), seen.end(), [&](const VaultEvent& event) {
            // This compares text, not path components: "Cached.md" would also match "Cached.md~"
            // or "Cached.mdx". That makes the negative checks slightly stricter than the name
            // suggests.
            return event.path.string().starts_with((root() / rel).string());
        });
    }

    // A marker written by another process after the changes under test:
    // once it is reported, everything before it has been reported too.
    bool drain_with_marker(const std::string& name) {
        run_script(root(), "echo m > '" + name + "'");
        return poll_until(Kind::Created, name);
    }

    // Compares with a fresh scan of the disk, so it is meaningful only once the events of the
    // preceding changes have been polled.
    bool tree_matches_disk() const { return vault->tree() == file_tree::scan(vault->root()); }

    // Members are destroyed in reverse order, so the vault goes before the folder it was opened
    // on.
    TempFolder folder;
    std::optional<Vault> vault;
    std::vector<VaultEvent> seen;
};

TEST_F(VaultWatch, OtherProgramsChangesAreReportedAndTheTreeFollows) {
    uint64_t generation = vault->tree_generation();
    run_script(root(),
               "mkdir -p a/b/c && echo one > a/b/c/n.md && echo two > a/top.md && "
               "echo img > a/b/pic.png");
    ASSERT_TRUE(poll_until(Kind::Created, "a/b/c/n.md"));
    ASSERT_TRUE(poll_until(Kind::Created, "a/top.md"));
    ASSERT_TRUE(poll_until(Kind::Created, "a/b/pic.png"));
    // The script never names "a" on its own; `mkdir -p` makes it on the way, and the folder must
    // be reported as well as the files.
    EXPECT_TRUE(saw(Kind::Created, "a"));
    EXPECT_GT(vault->tree_generation(), generation);
    EXPECT_TRUE(tree_matches_disk());

    // Edit, move and delete nested files and folders.
    seen.clear();
    run_script(root(), "echo more >> a/b/c/n.md");
    ASSERT_TRUE(poll_until(Kind::Modified, "a/b/c/n.md"));

    run_script(root(), "mv a/b moved");
    // Only the folder is renamed, yet the note two levels down must be reported at its new path.
    ASSERT_TRUE(poll_until(Kind::Created, "moved/c/n.md"));
    EXPECT_TRUE(saw(Kind::Created, "moved"));
    run_script(root(), "mv a/top.md a/renamed.md");
    ASSERT_TRUE(poll_until(Kind::Created, "a/renamed.md"));
    // The removals are checked after the second move has been seen, which gives the earlier news
    // time to arrive.
    EXPECT_TRUE(saw(Kind::Removed, "a/b"));
    EXPECT_TRUE(saw(Kind::Removed, "a/top.md"));
    EXPECT_TRUE(tree_matches_disk());

    // Changes under the moved folder come under its new path.
    run_script(root(), "echo x > moved/c/later.md");
    ASSERT_TRUE(poll_until(Kind::Created, "moved/c/later.md"));
    // A watch that still carried the folder's old path would report the new file here.
    EXPECT_FALSE(saw_any_under("a/b/c/later.md"));

    run_script(root(), "rm -r moved && rm a/renamed.md");
    ASSERT_TRUE(poll_until(Kind::Removed, "moved"));
    ASSERT_TRUE(poll_until(Kind::Removed, "a/renamed.md"));
    EXPECT_TRUE(tree_matches_disk());
    EXPECT_FALSE(fs::exists(root() / "moved"));
}

TEST_F(VaultWatch, OwnWritesAreEchoesAndKeepTheCache) {
    ASSERT_TRUE(vault->write_raw("Cached.md", "written by us\n"));
    ASSERT_TRUE(vault->write_raw("Other.md", "also ours\n"));
    // Taken after both writes, so only what polling adds is counted.
    uint64_t generation = vault->tree_generation();
    ASSERT_TRUE(drain_with_marker("marker.md"));
    EXPECT_FALSE(saw_any_under("Cached.md"));
    EXPECT_FALSE(saw_any_under("Other.md"));
    EXPECT_TRUE(vault->cached(root() / "Cached.md").has_value());
    // The marker's creation rescanned once.
    EXPECT_EQ(vault->tree_generation(), generation + 1);
}

// The program's own renames and moves are already in the tree: the
// watcher's news of them scans nothing again, and a renamed note keeps its
// cached text.
TEST_F(VaultWatch, OwnRenamesAndMovesAreEchoes) {
    ASSERT_TRUE(vault->create_folder(std::nullopt, "dest"));
    // Both notes are cached before the renames, so the check on "Kept.md" can tell whether its
    // text moved along with the name.
    ASSERT_TRUE(vault->read_cached_note("Cached.md"));
    ASSERT_TRUE(vault->read_cached_note("sub/Deep.md"));
    ASSERT_TRUE(vault->rename_entry("Cached.md", "Kept.md"));
    ASSERT_TRUE(vault->rename_entry("sub", "inner"));
    ASSERT_TRUE(vault->move_entry("Other.md", root() / "dest"));
    const uint64_t generation = vault->tree_generation();
    ASSERT_TRUE(drain_with_marker("marker.md"));
    // The marker's creation rescanned once.
    EXPECT_EQ(vault->tree_generation(), generation + 1);
    EXPECT_TRUE(tree_matches_disk());
    const auto kept = vault->cached(root() / "Kept.md");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->raw(), "cached text\n");
    EXPECT_FALSE(saw(Kind::Created, "Kept.md"));
    // Their removals at the old paths are echoes too.
    EXPECT_FALSE(saw(Kind::Removed, "Cached.md"));
    EXPECT_FALSE(saw(Kind::Removed, "sub"));
    EXPECT_FALSE(saw(Kind::Removed, "Other.md"));
}

TEST_F(VaultWatch, OutsideEditsOfCachedAndUncachedNotes) {
    ASSERT_TRUE(vault->read_cached_note("Cached.md"));
    uint64_t generation = vault->tree_generation();
    run_script(root(), "echo appended >> Cached.md && echo new > Other.md");
    ASSERT_TRUE(poll_until(Kind::Modified, "Cached.md"));
    ASSERT_TRUE(poll_until(Kind::Modified, "Other.md"));
    // The outside edit must drop the cached note, and the read below then has to return both
    // lines.
    EXPECT_FALSE(vault->cached(root() / "Cached.md").has_value());
    EXPECT_EQ(*vault->read_raw("Cached.md"), "cached text\nappended\n");
    // Modifications alone never rescan.
    EXPECT_EQ(vault->tree_generation(), generation);
}

TEST_F(VaultWatch, SavesThroughARenameAreModifications) {
    ASSERT_TRUE(vault->read_cached_note("Cached.md"));
    uint64_t generation = vault->tree_generation();
    // Same text: an echo, nothing reported. Other text: a modification.
    run_script(root(),
               "printf 'cached text\\n' > .tmp1 && mv .tmp1 Cached.md && "
               "echo changed > .tmp2 && mv .tmp2 Other.md");
    ASSERT_TRUE(poll_until(Kind::Modified, "Other.md"));
    EXPECT_FALSE(saw_any_under("Cached.md"));
    EXPECT_TRUE(vault->cached(root() / "Cached.md").has_value());
    EXPECT_FALSE(saw(Kind::Created, "Other.md"));
    EXPECT_EQ(vault->tree_generation(), generation);
}

TEST_F(VaultWatch, HiddenBackupAndExportPathsAreNeverReported) {
    run_script(root(),
               "mkdir -p .trash .snapshots/s .plugins/p _exports/x && "
               "echo a > .trash/t.md && echo b > .snapshots/s/n.md && "
               "echo c > .plugins/p/main.js && echo d > .ombrix_state.json && "
               "echo e > notes.md~ && echo f > _exports/x/out.md && echo g > sub/.hidden.md");
    ASSERT_TRUE(drain_with_marker("visible.md"));
    // The marker is in `seen` by now, so the loop always has at least one event to check.
    for (const auto& event : seen) EXPECT_EQ(event.path, root() / "visible.md");
}

TEST_F(VaultWatch, EmptyQueueChangesNothing) {
    uint64_t generation = vault->tree_generation();
    EXPECT_TRUE(vault->poll_events().empty());
    EXPECT_EQ(vault->tree_generation(), generation);
}

TEST_F(VaultWatch, GenerationRisesOncePerPoll) {
    run_script(root(), "touch n1.md n2.md n3.md && rm Other.md");
    // Wait until all four have been queued, then take them in one poll.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t cached_events = 0;
    uint64_t generation = vault->tree_generation();
    std::vector<VaultEvent> batch;
    while (cached_events < 4 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        generation = vault->tree_generation();
        auto events = vault->poll_events();
        cached_events += events.size();
        batch.insert(batch.end(), events.begin(), events.end());
        if (!events.empty()) {
            // The events may be spread over several polls. Whether a poll brings one event or
            // four, it must raise the generation by exactly one.
            EXPECT_EQ(vault->tree_generation(), generation + 1);
        }
    }
    EXPECT_TRUE(std::find(batch.begin(), batch.end(),
                          VaultEvent{Kind::Removed, root() / "Other.md"}) != batch.end());
    EXPECT_TRUE(tree_matches_disk());
}

TEST(VaultWatchFilter, Paths) {
    fs::path root = "/v";
    struct Case {
        fs::path path;
        bool ignored;
    };
    // "_exports2" shows that the folder name must match whole, and "a~b.md" that a tilde counts
    // only at the end. The root itself is not ignored, and a hidden folder outside the root still
    // is.
    std::vector<Case> cases = {
        {"/v/a.md", false},
        {"/v/sub/a.md", false},
        {"/v/.trash/a.md", true},
        {"/v/sub/.hidden/a.md", true},
        {"/v/.ombrix_state.json", true},
        {"/v/notes.md~", true},
        {"/v/_exports/a.html", true},
        {"/v/sub/_exports", true},
        {"/v/_exports2/a.md", false},
        {"/v/a~b.md", false},
        {std::string("/v/\xff.hidden-ish/.x", 18), true},
        {std::string("/v/.\xff/a.md", 10), false},
        {"/v", false},
        {"/elsewhere/a.md", false},
        {"/elsewhere/.git/a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_ignored_watch_path(root, c.path), c.ignored) << c.path;
}

// A single file used to open as a vault without a watcher (and a window
// whose every save failed); it is refused now.
TEST(VaultOpen, RefusesAFile) {
    TempFolder folder;
    fs::path file = folder.write("single.md", "x");
    auto vault = Vault::open(file);
    ASSERT_FALSE(vault);
    EXPECT_EQ(vault.error().message(),
              fmt::format("Failed to open vault at {}", core::quoted_path(file)));
    // The refused open must leave the file's content as it was.
    EXPECT_EQ(folder.read("single.md"), "x");
}

}  // namespace
}  // namespace ombrix::vault::watcher_test
