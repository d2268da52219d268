// Writes below a folder that links cannot carry outside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ombrix/core/confined_write.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::core::confined_write_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;

// A relative target is resolved from the folder holding the link, not from the vault. From
// `.plugins/a.js`, "../../outside/secret.txt" climbs out of `.plugins` and the vault and so
// reaches `outside`, while "../notes/a.js" climbs once and stays inside.
struct Link {
    const char* at;      // below the vault
    const char* target;  // as written in the link
};

// One write and its expected outcome when links at the final path may be followed. The test that
// refuses such links reuses the table and works out its own expectation.
struct WriteCase {
    const char* name;
    std::vector<Link> links;
    const char* path;      // what is written, below the vault
    bool written;          // the write succeeds
    const char* lands_at;  // where the bytes end up, below the vault ("" when refused)
};

const WriteCase kWriteCases[] = {
    {"new file and folder", {}, ".plugins/a.js", true, ".plugins/a.js"},
    {"file linked out",
     {{".plugins/a.js", "../../outside/secret.txt"}},
     ".plugins/a.js",
     false,
     ""},
    {"dangling link out", {{".plugins/a.js", "../../outside/new.txt"}}, ".plugins/a.js", false, ""},
    {"folder linked out", {{".plugins", "../outside"}}, ".plugins/secret.txt", false, ""},
    {"new file in a folder linked out", {{".plugins", "../outside"}}, ".plugins/b.js", false, ""},
    {"absolute link out", {{".plugins/a.js", "/etc/passwd"}}, ".plugins/a.js", false, ""},
    {"parent escape", {}, "../outside/secret.txt", false, ""},
    {"file linked inside",
     {{".plugins/a.js", "../notes/a.js"}},
     ".plugins/a.js",
     true,
     "notes/a.js"},
    {"folder linked inside", {{".plugins", "notes"}}, ".plugins/c.js", true, "notes/c.js"},
};

TEST(ConfinedWrite, LinksOutOfTheFolderAreRefused) {
    for (const auto& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so links and files from one case cannot affect the next.
        TempFolder dir;
        const fs::path vault = dir.path() / "vault";
        dir.write("outside/secret.txt", "keep");
        dir.write("vault/notes/a.js", "old");
        for (const auto& link : c.links) {
            // A link needs its parent folder to exist. For a link at `.plugins` that parent is the
            // vault itself, so `.plugins` is not created as a real folder first.
            fs::create_directories((vault / link.at).parent_path());
            fs::create_symlink(link.target, vault / link.at);
        }
        auto written = write_file_inside(vault, c.path, "new");
        EXPECT_EQ(written.has_value(), c.written) << (written ? "" : written.error().message());
        EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
        // These two names would appear if a write went through the dangling link or through the
        // linked folder. Checking the old secret alone would miss them.
        EXPECT_FALSE(fs::exists(dir.path() / "outside/new.txt"));
        EXPECT_FALSE(fs::exists(dir.path() / "outside/b.js"));
        if (c.written) {
            EXPECT_EQ(dir.read(fs::path("vault") / c.lands_at), "new");
        } else {
            EXPECT_EQ(written.error().kind(), ErrorKind::Invalid);
        }
        // No temporary file is left anywhere.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".~ombrix-")) << entry.path();
        }
    }
}

// Refusing a final link: the same cases, where a file that is itself a
// link (even one inside the folder) is refused and what it names kept.
TEST(ConfinedWrite, FinalLinkRefusedWhenAsked) {
    for (const auto& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const fs::path vault = dir.path() / "vault";
        dir.write("outside/secret.txt", "keep");
        dir.write("vault/notes/a.js", "old");
        bool final_link = false;
        for (const auto& link : c.links) {
            fs::create_directories((vault / link.at).parent_path());
            fs::create_symlink(link.target, vault / link.at);
            // Set only when the written path is itself a link. With `.plugins` linked to `notes`,
            // writing `.plugins/c.js` passes through a link but doesn't end at one, so it still
            // succeeds and lands in `notes/c.js`.
            final_link = final_link || std::string_view(link.at) == c.path;
        }
        auto written = write_file_inside(vault, c.path, "new", FinalLink::Refuse);
        EXPECT_EQ(written.has_value(), c.written && !final_link)
            << (written ? "" : written.error().message());
        EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
        // The only case that would change this file is the one linking `.plugins/a.js` to it, and
        // that write is refused here.
        EXPECT_EQ(dir.read("vault/notes/a.js"), "old");
        if (written) {
            EXPECT_EQ(dir.read(fs::path("vault") / c.lands_at), "new");
        }
        if (final_link) {
            // A refusal leaves the link in place instead of replacing it with a regular file.
            EXPECT_TRUE(fs::is_symlink(vault / c.path));
        }
    }
}

TEST(ConfinedWrite, FoldersAndRemovalsStayInside) {
    TempFolder dir;
    const fs::path vault = dir.path() / "vault";
    dir.write("outside/secret.txt", "keep");
    fs::create_directories(vault);
    fs::create_symlink("../outside", vault / ".plugins");
    // The parent `.plugins` leads outside, so neither creating a folder nor removing an existing
    // file through it may succeed.
    EXPECT_FALSE(create_dirs_inside(vault, ".plugins/preferences"));
    EXPECT_FALSE(fs::exists(dir.path() / "outside/preferences"));
    EXPECT_FALSE(remove_file_inside(vault, ".plugins/secret.txt"));
    EXPECT_EQ(dir.read("outside/secret.txt"), "keep");

    // This removes the link and not the folder it names, so the calls below start without
    // `.plugins` and have to create it.
    fs::remove(vault / ".plugins");
    ASSERT_TRUE(create_dirs_inside(vault, ".plugins/preferences"));
    EXPECT_TRUE(fs::is_directory(vault / ".plugins/preferences"));
    fs::create_symlink("../../outside/secret.txt", vault / ".plugins/linked.js");
    // The link itself goes, never what it names.
    ASSERT_TRUE(remove_file_inside(vault, ".plugins/linked.js"));
    EXPECT_FALSE(fs::is_symlink(vault / ".plugins/linked.js"));
    EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
    // Removing a file that does not exist counts as success.
    EXPECT_TRUE(remove_file_inside(vault, ".plugins/missing.js"));
}

TEST(ConfinedWrite, KeepsTheModeOfTheFileItReplaces) {
    TempFolder dir;
    const fs::path file = dir.write("vault/run.sh", "old");
    // The file was created without execute permission, so a replacement with default permissions
    // would differ from owner_all and fail the last check.
    fs::permissions(file, fs::perms::owner_all);
    ASSERT_TRUE(write_file_inside(dir.path() / "vault", "run.sh", "new"));
    EXPECT_EQ(dir.read("vault/run.sh"), "new");
    // The mask compares only the read, write and execute bits of owner, group and others.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace ombrix::core::confined_write_test
