// The state files are the program's own: a link at their names is moved
// aside at load and at save, never followed, and what it named stays as it
// was, byte for byte.

#include <gtest/gtest.h>

#include "ombrix/core/kept_file.hpp"
#include "shell_state/global_state.hpp"
#include "shell_state/persisted_state.hpp"
#include "temp_dir.hpp"

namespace ombrix::app::kept_state_files_test {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr const char* kBashrc = "export PATH=/usr/bin\n";
constexpr const char* kNote = "{\"theme_id\": \"nord\"}";

struct LinkCase {
    const char* name;
    const char* at;        // below the vault
    const char* target;    // as written in the link; "" for the outside file's absolute path
    const char* existing;  // the vault's state file before, or null
};

const LinkCase kVaultCases[] = {
    {"state file to a file outside", ".ombrix_state.json", "../home/.bashrc", nullptr},
    {"state file to an absolute path", ".ombrix_state.json", "", nullptr},
    {"state file to a note", ".ombrix_state.json", "note.md", nullptr},
    {"legacy file to a file outside", ".tarn_editor_state.json", "../home/.bashrc", nullptr},
    {"legacy file to a note", ".tarn_editor_state.json", "note.md", nullptr},
    {"kept copy to a file outside", ".ombrix_state.json.invalid", "../home/.bashrc", "{bad"},
    {"kept copy to a note", ".ombrix_state.json.invalid", "note.md", "{bad"},
};

TEST(KeptStateFiles, VaultStateLinksAreMovedAsideAtLoadAndSave) {
    for (const LinkCase& c : kVaultCases) {
        SCOPED_TRACE(c.name);
        TempDir base;
        const fs::path vault = base.path() / "vault";
        const fs::path bashrc = base.path() / "home/.bashrc";
        write_file(bashrc, kBashrc);
        write_file(vault / "note.md", kNote);
        if (c.existing) write_file(vault / kStateFileName, c.existing);
        fs::create_symlink(*c.target ? fs::path(c.target) : bashrc, vault / c.at);

        // A note holding valid state would load as state if it were followed.
        EXPECT_FALSE(load_persisted_state(vault).has_value());
        ASSERT_TRUE(write_persisted_state(vault, PersistedAppState{}).has_value());
        EXPECT_TRUE(load_persisted_state(vault).has_value());

        EXPECT_EQ(read_file(bashrc), kBashrc);
        EXPECT_EQ(read_file(vault / "note.md"), kNote);
        EXPECT_FALSE(fs::is_symlink(vault / kStateFileName));
        EXPECT_TRUE(fs::is_symlink(vault / (std::string(c.at) + ".link-1")));
        // The unusable state file is kept as it was, in the link's place.
        if (c.existing) {
            EXPECT_EQ(read_file(vault / c.at), c.existing);
        }
        const auto moved = core::take_moved_kept_links();
        ASSERT_FALSE(moved.empty());
        EXPECT_EQ(moved.front().from, vault / c.at);
    }
}

TEST(KeptStateFiles, GlobalStateLinksAreMovedAsideAtLoadAndSave) {
    for (const char* target : {"../.bashrc", "../vault/note.md"}) {
        SCOPED_TRACE(target);
        TempDir home;
        const fs::path bashrc = home.path() / ".bashrc";
        const fs::path note = home.path() / "vault/note.md";
        write_file(bashrc, kBashrc);
        write_file(note, kNote);
        const std::optional<fs::path> file = config_path(home.path());
        fs::create_directories(file->parent_path());
        fs::create_symlink(target, *file);

        OmbrixGlobalState state = OmbrixGlobalState::load(file);
        EXPECT_EQ(state, OmbrixGlobalState{});
        state.record_vault(file, note.parent_path());

        EXPECT_EQ(read_file(bashrc), kBashrc);
        EXPECT_EQ(read_file(note), kNote);
        EXPECT_FALSE(fs::is_symlink(*file));
        EXPECT_TRUE(fs::is_symlink(file->string() + ".link-1"));
        EXPECT_EQ(OmbrixGlobalState::load(file).recent_vaults.size(), 1u);
        EXPECT_FALSE(core::take_moved_kept_links().empty());
    }
}

}  // namespace
}  // namespace ombrix::app::kept_state_files_test
