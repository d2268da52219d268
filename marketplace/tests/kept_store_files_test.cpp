// The plugin folder's own files (preferences, agent presets, approvals, the
// feed cache) and the user's approval records: a link at their names is moved
// aside, never read or written through.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "ombrix/core/kept_file.hpp"
#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/marketplace/credentials.hpp"
#include "ombrix/marketplace/feed.hpp"
#include "ombrix/marketplace/preferences.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::kept_store_files_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;

// Binary mode keeps the bytes exactly as given, so later comparisons are byte for byte. The
// temporary stream closes at the end of its statement, so the file is complete on return.
void write_text(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a link target that had been deleted
// would fail the comparison with its JSON content.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// base/vault/.plugins is the plugin folder, base/user the user's state.
struct Paths {
    fs::path plugins;
    fs::path user;
};

struct StoreCase {
    const char* name;
    // Relative to the temporary base folder. Empty means the location is asked of approval_store
    // at run time.
    fs::path at;                            // the kept file, given the paths
    // Were it malformed, a loader that followed the link could reject it and the test would pass
    // for the wrong reason.
    std::string content;                    // what the linked file holds: valid for the format
    std::function<void(const Paths&)> use;  // reads, then writes when it can
};

TEST(KeptStoreFiles, LinksAreMovedAsideNeverFollowed) {
    MemoryCredentialStore secrets;
    const std::string approvals =
        R"({"p": {"pluginId": "p", "version": "1", "permissions": [], "approvedAt": "1"}})";
    const StoreCase cases[] = {
        {"preferences", "vault/.plugins/preferences/p.json", R"({"a": "linked"})",
         [&](const Paths& p) {
             EXPECT_TRUE(load_plugin_preferences(p.plugins, "p", secrets).empty());
             EXPECT_TRUE(save_plugin_preferences(p.plugins, "p", {{"a", "1"}}, secrets));
         }},
        {"agent presets", "vault/.plugins/agent_servers.json",
         R"([{"id": "linked", "name": "L", "command": "x"}])",
         [](const Paths& p) {
             // Other presets may come back, so only the linked id is ruled out rather than the
             // whole list being empty.
             for (const auto& preset : discover_acp_agent_presets(p.plugins))
                 EXPECT_NE(preset.id, "linked");
         }},
        {"feed cache", "vault/.plugins/.cache/marketplace_cache.json",
         export_builtin_marketplace_manifest_json(),
         [](const Paths& p) {
             // The linked file and the feed hold the same manifest, so this first miss is what
             // shows the link was not read. The load after the fetch then shows that the cache
             // works again under its own name.
             EXPECT_FALSE(load_cached_marketplace_manifest(p.plugins).has_value());
             const fs::path feed = p.user / "feed.json";
             write_text(feed, export_builtin_marketplace_manifest_json());
             EXPECT_TRUE(fetch_remote_marketplace_manifest(feed.string(), p.plugins));
             EXPECT_TRUE(load_cached_marketplace_manifest(p.plugins).has_value());
         }},
        {"vault approvals", "vault/.plugins/approvals.json", approvals,
         [](const Paths& p) {
             const ApprovalStore store = approval_store(p.user, p.plugins.parent_path());
             // ASSERT_TRUE leaves only this lambda, so the file checks after the use call still
             // run.
             ASSERT_TRUE(carry_over_vault_approvals(store, p.plugins, true));
             EXPECT_TRUE(load_install_approvals(store).empty());
         }},
        {"user approvals", "", approvals,
         [](const Paths& p) {
             const ApprovalStore store = approval_store(p.user, p.plugins.parent_path());
             EXPECT_TRUE(load_install_approvals(store).empty());
             EXPECT_TRUE(save_install_approval(
                 store, {.plugin_id = "q", .version = "1", .approved_at = "2"}));
             // Record p exists only behind the link. Had it been read and merged, the store would
             // hold p and q, a size of 2.
             EXPECT_EQ(load_install_approvals(store).size(), 1u);
         }},
    };
    // Five stores with two targets each give ten runs. A new base folder per run keeps the first
    // moved link at the suffix .link-1. One target lies outside the vault, the other is a note
    // inside it.
    for (const StoreCase& c : cases) {
        for (const char* target : {"outside", "note"}) {
            SCOPED_TRACE(std::string(c.name) + " to " + target);
            TempFolder base;
            const Paths paths{base.path() / "vault/.plugins", base.path() / "user"};
            fs::create_directories(paths.plugins);
            fs::path at = base.path() / c.at;
            if (c.at.empty()) {
                at = approval_store(paths.user, paths.plugins.parent_path()).file;
            }
            const fs::path outside = base.path() / "outside/file.json";
            const fs::path note = base.path() / "vault/note.md";
            write_text(outside, c.content);
            write_text(note, c.content);
            // The link needs an existing parent folder, and it must be in place before the store
            // is first used.
            fs::create_directories(at.parent_path());
            fs::create_symlink(std::string(target) == "outside" ? outside : note, at);

            c.use(paths);

            // Both files are compared though only one is linked.
            EXPECT_EQ(read_text(outside), c.content);
            EXPECT_EQ(read_text(note), c.content);
            // is_symlink looks at the entry itself, not its target. The old name may now be a
            // regular file or absent, depending on whether the case wrote there; both count as no
            // link.
            EXPECT_TRUE(fs::is_symlink(at.string() + ".link-1"));
            EXPECT_FALSE(fs::is_symlink(at));
            EXPECT_FALSE(core::take_moved_kept_links().empty());
        }
    }
}

}  // namespace
}  // namespace ombrix::marketplace::kept_store_files_test
