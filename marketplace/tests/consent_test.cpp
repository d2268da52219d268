/*
 * Checks when an install must ask the user first, what an approval records and where that record
 * lives. Entries built in memory go through approval_for_entry and save_install_approval into a
 * store, and install_needs_consent or load_install_approvals then read it back. Tests of the whole
 * path call approve_and_install, whose variant result tells installed, outdated, unsaved and
 * failed apart. Tests that touch the disk use a fresh temporary folder as the vault root, with the
 * user's state folder inside it, so no approvals pass from one case to the next.
 */
#include "ombrix/marketplace/consent.hpp"

#include <gtest/gtest.h>

#include "ombrix/core/path.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::consent_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;
using enum plugins::PluginPermission;

// Leaves the download address unset, so installing such an entry needs no network. Tests look for
// the default net.js to tell whether an install wrote anything.
RegistryPluginEntry entry(std::string id, std::vector<plugins::PluginPermission> permissions,
                          std::string file = "net.js") {
    return {.id = std::move(id),
            .name = "Net",
            .kind = "QuickJS 插件",
            .description = "d",
            .command_or_script = std::move(file),
            .permissions = std::move(permissions)};
}

// Fixes the time stamped on approvals, so that a whole stored record, approved_at included, can be
// compared. The store travels in the same options, which is how approve_and_install learns where
// to save.
InstallOptions fixed_clock(const ApprovalStore& store) {
    InstallOptions options;
    options.now = [] { return std::string("1700000000"); };
    options.approvals = store;
    return options;
}

// The user's approvals for the vault in `tmp`, kept beside it.
ApprovalStore store_of(const TempFolder& tmp) {
    return approval_store(tmp.path() / "state", tmp.path());
}

TEST(InstallConsent, RecordListsExactlyTheDeclaredPermissions) {
    // AgentSpawn is declared twice but recorded once, and the rights stay in the order of first
    // mention. entry() sets no version, so the expected 0.1.0 is a default.
    auto approval =
        approval_for_entry(entry("p", {AgentSpawn, NetworkProxy, AgentSpawn, VaultRead}), "5");
    EXPECT_EQ(approval, (PluginInstallApproval{.plugin_id = "p",
                                               .version = "0.1.0",
                                               .permissions = {AgentSpawn, NetworkProxy, VaultRead},
                                               .approved_at = "5"}));
    EXPECT_TRUE(approval_for_entry(entry("q", {}), "").permissions.empty());
}

// The rows pin down one rule: harmless rights alone never ask, but once network or agent rights
// are declared, the stored approval must cover every declared right. So VaultWrite with
// CanvasWrite passes without a record, while VaultWrite added to an approved NetworkProxy asks
// again.
TEST(InstallConsent, WhoMustAskTable) {
    struct Case {
        const char* name;
        std::vector<plugins::PluginPermission> stored;  // approval of "p"; empty: none
        std::vector<plugins::PluginPermission> declared;
        bool asks;
    };
    const Case cases[] = {
        {"nothing declared", {}, {}, false},
        {"only harmless rights", {}, {VaultWrite, CanvasWrite}, false},
        {"network without consent", {}, {NetworkProxy}, true},
        {"agents without consent", {}, {VaultRead, AgentSpawn}, true},
        {"covered", {NetworkProxy, AgentSpawn}, {AgentSpawn, NetworkProxy, AgentSpawn}, false},
        {"a right added since", {NetworkProxy}, {NetworkProxy, VaultWrite}, true},
        {"a sensitive right added since", {NetworkProxy}, {NetworkProxy, AgentSpawn}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const ApprovalStore store = store_of(tmp);
        if (!c.stored.empty()) {
            ASSERT_TRUE(
                save_install_approval(store, approval_for_entry(entry("p", c.stored), "1")));
        }
        EXPECT_EQ(install_needs_consent(store, entry("p", c.declared)), c.asks);
        // Another plugin's consent never counts.
        if (!c.stored.empty()) {
            // Asks about "o" with the very rights "p" was approved for. Each stored list in the
            // table holds NetworkProxy, so only an approval leaking from one id to another could
            // make this false.
            EXPECT_TRUE(install_needs_consent(store, entry("o", c.stored)));
        }
    }
}

// Consent is compared as a set together with the id: order and repeats do not matter, but a
// dropped right ends the cover just as an added one does.
TEST(InstallConsent, CoversOnlyTheSameDeclaredSet) {
    const auto shown = entry("p", {NetworkProxy, AgentSpawn});
    EXPECT_TRUE(consent_covers(shown, entry("p", {AgentSpawn, NetworkProxy, AgentSpawn})));
    EXPECT_FALSE(consent_covers(shown, entry("p", {NetworkProxy})));
    EXPECT_FALSE(consent_covers(shown, entry("p", {NetworkProxy, AgentSpawn, VaultWrite})));
    EXPECT_FALSE(consent_covers(shown, entry("other", {NetworkProxy, AgentSpawn})));
}

TEST(InstallConsent, ApprovingStoresTheRecordThenInstalls) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / ".plugins";
    const ApprovalStore store = store_of(tmp);
    // The right is declared twice, so the record compared below also shows that the repeat is gone
    // by the time it is stored.
    const std::vector catalogue{entry("p", {NetworkProxy, NetworkProxy})};
    auto outcome = approve_and_install(dir, catalogue[0], catalogue, fixed_clock(store));
    ASSERT_TRUE(std::holds_alternative<ConsentInstalled>(outcome));
    EXPECT_TRUE(fs::is_regular_file(dir / "net.js"));
    // Kept in the user's state folder, never in the vault.
    EXPECT_FALSE(fs::exists(dir / "approvals.json"));
    // at() throws when no record was stored, which fails the test instead of comparing against an
    // empty record.
    EXPECT_EQ(load_install_approvals(store).at("p"),
              (PluginInstallApproval{.plugin_id = "p",
                                     .version = "0.1.0",
                                     .permissions = {NetworkProxy},
                                     .approved_at = "1700000000"}));
    EXPECT_FALSE(install_needs_consent(store, catalogue[0]));
}

// The catalogue changed while the dialog was open: the user is asked again
// about what would really be installed, and nothing is written meanwhile.
TEST(InstallConsent, ChangedPermissionsAskAgainAndWriteNothing) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / ".plugins";
    const auto shown = entry("p", {NetworkProxy});
    const std::vector catalogue{entry("p", {NetworkProxy, AgentSpawn})};
    const ApprovalStore store = store_of(tmp);
    // The entry the user saw and the current catalogue are passed separately so that the call can
    // compare them: {NetworkProxy} was shown, {NetworkProxy, AgentSpawn} is there now.
    auto outcome = approve_and_install(dir, shown, catalogue, fixed_clock(store));
    ASSERT_TRUE(std::holds_alternative<ConsentOutdated>(outcome));
    EXPECT_EQ(std::get<ConsentOutdated>(outcome).current, catalogue[0]);
    // The mismatch has to be found before anything is saved; otherwise an approval for the old set
    // would already lie in the store.
    EXPECT_FALSE(fs::exists(store.file));
    EXPECT_FALSE(fs::exists(dir / "net.js"));
}

// The rows fail at successive stages: finding the entry, saving the approval, writing the file.
// Only the last leaves an approval behind, because saving comes before the install.
TEST(InstallConsent, FailuresTable) {
    struct Case {
        const char* name;
        std::vector<RegistryPluginEntry> catalogue;
        bool approvals_is_folder;
        const char* message_start;
        bool approval_stored;
    };
    const Case cases[] = {
        {"entry gone from the catalogue",
         {},
         false,
         "安装插件失败: 未找到 Registry 条目: p",
         false},
        {"approval cannot be stored",
         {entry("p", {NetworkProxy})},
         true,
         "保存权限审批凭据失败: ",
         false},
        {"install fails after the approval",
         {entry("p", {NetworkProxy}, "../out.js")},
         false,
         "安装插件失败: 写入插件失败: ",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const fs::path dir = tmp.path() / ".plugins";
        const ApprovalStore store = store_of(tmp);
        // A folder standing where the store's file belongs makes the save fail.
        if (c.approvals_is_folder) fs::create_directories(store.file);
        // An empty catalogue has no entry to show, so that row makes one up. In the other rows the
        // shown entry equals the catalogue's, which keeps the outcome from being ConsentOutdated.
        const auto shown = c.catalogue.empty() ? entry("p", {NetworkProxy}) : c.catalogue[0];
        auto outcome = approve_and_install(dir, shown, c.catalogue, fixed_clock(store));
        // Stays empty for any outcome other than the two failures, and no row's prefix matches an
        // empty text, so an unexpected success fails below.
        std::string message;
        if (auto* failed = std::get_if<ConsentInstallFailed>(&outcome)) message = failed->message;
        if (auto* unsaved = std::get_if<ConsentNotSaved>(&outcome)) message = unsaved->message;
        EXPECT_TRUE(message.starts_with(c.message_start)) << message;
        EXPECT_EQ(load_install_approvals(store).contains("p"), c.approval_stored);
        EXPECT_FALSE(fs::exists(dir / "net.js"));
        // From .plugins, "../out.js" would land here, beside the plugin folder.
        EXPECT_FALSE(fs::exists(tmp.path() / "out.js"));
    }
}

// A vault cannot grant itself consent: its own approvals file is not read
// (a shared or cloned vault carries whatever its author put there), and a
// store without a user folder approves nothing.
TEST(InstallConsent, TheVaultsOwnApprovalsNeverCount) {
    TempFolder tmp;
    // This file grants more than the entry below declares, so a store that read it would not ask.
    tmp.write(".plugins/approvals.json",
              R"({"p": {"pluginId": "p", "version": "0.1.0", "permissions": ["networkproxy",)"
              R"( "agentspawn"], "approvedAt": "1"}})");
    EXPECT_TRUE(install_needs_consent(store_of(tmp), entry("p", {NetworkProxy})));
    // A default store names no file: it approves nothing and also refuses to save, even a record
    // without rights.
    EXPECT_TRUE(install_needs_consent(ApprovalStore{}, entry("p", {NetworkProxy})));
    EXPECT_FALSE(save_install_approval(ApprovalStore{}, approval_for_entry(entry("p", {}), "1")));
    // Each vault has its own store, outside it.
    TempFolder other;
    // The state folder is the same in both calls, so the difference must come from the vault.
    EXPECT_NE(store_of(tmp).file, approval_store(tmp.path() / "state", other.path()).file);
    EXPECT_FALSE(ombrix::core::path_starts_with(store_of(tmp).file, tmp.path() / ".plugins"));
}

// The approvals a vault kept itself carry over once, and only for a vault
// the user had opened before; the store's file, once written, is the record
// that it happened.
TEST(InstallConsent, OwnVaultApprovalsCarryOverOnce) {
    const std::string legacy =
        R"({"p": {"pluginId": "p", "version": "0.1.0", "permissions": ["networkproxy"],)"
        R"( "approvedAt": "1"}})";
    struct Case {
        const char* name;
        // Whether the user had opened this vault before; passed as the last argument of the
        // carry-over.
        bool own;
        bool store_exists;  // approvals of "q" stored already
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"the user's vault", true, false, {"p"}},
        {"a vault opened for the first time", false, false, {}},
        {"carried over already", true, true, {"q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        tmp.write(".plugins/approvals.json", legacy);
        const ApprovalStore store = store_of(tmp);
        if (c.store_exists) {
            // The record of "q" holds no rights, but saving it creates the store's file, and that
            // alone stops "p" from being carried over.
            ASSERT_TRUE(save_install_approval(store, approval_for_entry(entry("q", {}), "2")));
        }
        ASSERT_TRUE(carry_over_vault_approvals(store, tmp.path() / ".plugins", c.own));
        std::vector<std::string> ids;
        for (const auto& [id, record] : load_install_approvals(store)) ids.push_back(id);
        EXPECT_EQ(ids, c.ids);
        // Even the vault opened for the first time gets a store file. Without it the next call,
        // now with true, would take "p" in after all.
        EXPECT_TRUE(fs::exists(store.file));
        // A later open of the vault (now known) brings nothing more.
        ASSERT_TRUE(carry_over_vault_approvals(store, tmp.path() / ".plugins", true));
        std::vector<std::string> again;
        for (const auto& [id, record] : load_install_approvals(store)) again.push_back(id);
        EXPECT_EQ(again, c.ids);
    }
}

}  // namespace
}  // namespace ombrix::marketplace::consent_test
