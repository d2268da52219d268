/*
 * Checks when a plugin counts as approved for network access, by saving approval records in a
 * temporary store and querying them back. A discovered id is turned into a file name, which is
 * matched against the catalogue so that a record under the entry's id counts as well. Records are
 * written by save_install_approval and approve_plugin_network, then read by
 * is_plugin_network_approved or the callable from network_approval_check. Each test that stores
 * records has its own folder, so none leak between tests.
 */
#include "ombrix/marketplace/network_approval.hpp"

#include <gtest/gtest.h>

#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::network_approval_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;
using plugins::PluginPermission;

// Builds a catalogue entry of a non-agent kind. The file goes into command_or_script, the field
// that ties an entry to a discovered id.
RegistryPluginEntry plugin(std::string id, std::string file) {
    return {.id = std::move(id),
            .name = "P",
            .kind = "QuickJS 插件",
            .command_or_script = std::move(file)};
}

// The prefix picks the extension and is case-sensitive. Dots in the rest are kept, so js:a.b gives
// a.b.js. An id with no known prefix, or nothing after it, gives an empty name.
TEST(NetworkApproval, DiscoveredIdsNameTheirFiles) {
    struct Case {
        const char* id;
        const char* file;
    } cases[] = {
        {"js:weather", "weather.js"},
        {"wasm:cloud_sync", "cloud_sync.wasm"},
        {"js:a.b", "a.b.js"},
        {"weather", ""},
        {"js:", ""},
        {"JS:weather", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(discovered_plugin_file(c.id), c.file) << c.id;
}

// Approvals recorded at install time name the catalogue entry; the plugin
// found in the folder is named after its file. Both count, and only a
// record that grants the network.
TEST(NetworkApproval, RecordsUnderThePluginOrItsCatalogueEntryCount) {
    // The agent entry names agent.js on purpose: by file name alone it would match js:agent, so
    // its kind has to rule it out.
    const std::vector<RegistryPluginEntry> catalogue = {
        plugin("weather-proxy", "weather.js"),
        plugin("plugin-webdav-s3", "cloud_sync.wasm"),
        plugin("tidy-notes", "tidy.js"),
        {.id = "agent",
         .name = "A",
         .kind = std::string(AGENT_KIND),
         .command_or_script = "agent.js"},
    };
    TempFolder tmp;
    const ApprovalStore dir = approval_store(tmp.path() / "state", tmp.path());
    // A failed save ends only this lambda, so the test is marked failed but the queries below
    // still run.
    auto record = [&](std::string id, std::vector<PluginPermission> permissions) {
        ASSERT_TRUE(save_install_approval(dir, {.plugin_id = std::move(id),
                                                .version = "0.1.0",
                                                .permissions = std::move(permissions),
                                                .approved_at = "1"}));
    };
    record("weather-proxy", {PluginPermission::VaultRead, PluginPermission::NetworkProxy});
    record("plugin-webdav-s3", {PluginPermission::NetworkProxy});
    record("tidy-notes", {PluginPermission::CanvasWrite});
    record("agent", {PluginPermission::NetworkProxy});
    record("fetcher", {PluginPermission::NetworkProxy});

    // For example, js:weather becomes weather.js, which weather-proxy installs, and that record
    // holds NetworkProxy. js:tidy reaches tidy-notes the same way, but finds only CanvasWrite.
    // wasm:weather becomes weather.wasm, which no entry lists.
    struct Case {
        const char* id;
        bool approved;
    } cases[] = {
        {"fetcher", true},          // its own record
        {"js:weather", true},       // installed from weather-proxy
        {"wasm:cloud_sync", true},  // installed from plugin-webdav-s3
        {"weather-proxy", true},    // the entry's id itself
        {"js:tidy", false},         // its entry's record grants no network
        {"js:agent", false},        // an agent is no plugin file
        {"wasm:weather", false},    // another kind of file
        {"js:fetcher", false},      // no entry installs fetcher.js
        {"unknown", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_plugin_network_approved(dir, c.id, catalogue), c.approved) << c.id;
    }
    // The callable takes just an id, with the store and catalogue already bound, and must agree
    // with the direct query.
    auto check = network_approval_check(dir, catalogue);
    EXPECT_TRUE(check("js:weather"));
    EXPECT_FALSE(check("js:tidy"));
}

TEST(NetworkApproval, GrantingAddsTheNetworkAndKeepsTheRest) {
    TempFolder tmp;
    const ApprovalStore dir = approval_store(tmp.path() / "state", tmp.path());
    // Nothing has been saved yet, so a store without a file must answer no.
    EXPECT_FALSE(is_plugin_network_approved(dir, "js:tidy", {}));
    ASSERT_TRUE(save_install_approval(dir, {.plugin_id = "js:tidy",
                                            .version = "0.1.0",
                                            .permissions = {PluginPermission::CanvasWrite},
                                            .approved_at = "1"}));
    ASSERT_TRUE(approve_plugin_network(dir, "js:tidy", "7"));
    ASSERT_TRUE(approve_plugin_network(dir, "js:tidy", "8"));  // no repeat
    // With no earlier record to extend, approval creates one that holds the network permission
    // alone.
    ASSERT_TRUE(approve_plugin_network(dir, "fresh", "9"));
    auto approvals = load_install_approvals(dir);
    // The new permission is appended after the existing one and appears once despite two
    // approvals, while the approval time moves on to the later call.
    EXPECT_EQ(approvals["js:tidy"].permissions,
              (std::vector{PluginPermission::CanvasWrite, PluginPermission::NetworkProxy}));
    EXPECT_EQ(approvals["js:tidy"].approved_at, "8");
    EXPECT_EQ(approvals["fresh"].permissions, std::vector{PluginPermission::NetworkProxy});
    // The catalogue is empty, so the plugin's own record has to be enough.
    EXPECT_TRUE(is_plugin_network_approved(dir, "js:tidy", {}));

    // A store whose folder is a file cannot record anything: an error, and
    // nothing approved.
    const ApprovalStore blocked{.file = tmp.path() / "blocked" / "approvals.json"};
    tmp.write("blocked", "");
    EXPECT_FALSE(approve_plugin_network(blocked, "fresh", "1"));
    EXPECT_FALSE(is_plugin_network_approved(blocked, "fresh", {}));
}

}  // namespace
}  // namespace ombrix::marketplace::network_approval_test
