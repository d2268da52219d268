#include "ombrix/marketplace/consent.hpp"

#include <gtest/gtest.h>

#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::consent_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;
using enum plugins::PluginPermission;

RegistryPluginEntry entry(std::string id, std::vector<plugins::PluginPermission> permissions,
                          std::string file = "net.js") {
    return {.id = std::move(id),
            .name = "Net",
            .kind = "QuickJS 插件",
            .description = "d",
            .command_or_script = std::move(file),
            .permissions = std::move(permissions)};
}

InstallOptions fixed_clock() {
    InstallOptions options;
    options.now = [] { return std::string("1700000000"); };
    return options;
}

TEST(InstallConsent, RecordListsExactlyTheDeclaredPermissions) {
    auto approval =
        approval_for_entry(entry("p", {AgentSpawn, NetworkProxy, AgentSpawn, VaultRead}), "5");
    EXPECT_EQ(approval, (PluginInstallApproval{.plugin_id = "p",
                                               .version = "0.1.0",
                                               .permissions = {AgentSpawn, NetworkProxy, VaultRead},
                                               .approved_at = "5"}));
    EXPECT_TRUE(approval_for_entry(entry("q", {}), "").permissions.empty());
}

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
        const fs::path dir = tmp.path() / ".plugins";
        if (!c.stored.empty()) {
            ASSERT_TRUE(save_install_approval(dir, approval_for_entry(entry("p", c.stored), "1")));
        }
        EXPECT_EQ(install_needs_consent(dir, entry("p", c.declared)), c.asks);
        // Another plugin's consent never counts.
        if (!c.stored.empty()) {
            EXPECT_TRUE(install_needs_consent(dir, entry("o", c.stored)));
        }
    }
}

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
    const std::vector catalogue{entry("p", {NetworkProxy, NetworkProxy})};
    auto outcome = approve_and_install(dir, catalogue[0], catalogue, fixed_clock());
    ASSERT_TRUE(std::holds_alternative<ConsentInstalled>(outcome));
    EXPECT_TRUE(fs::is_regular_file(dir / "net.js"));
    EXPECT_EQ(load_install_approvals(dir).at("p"),
              (PluginInstallApproval{.plugin_id = "p",
                                     .version = "0.1.0",
                                     .permissions = {NetworkProxy},
                                     .approved_at = "1700000000"}));
    EXPECT_FALSE(install_needs_consent(dir, catalogue[0]));
}

// The catalogue changed while the dialog was open: the user is asked again
// about what would really be installed, and nothing is written meanwhile.
TEST(InstallConsent, ChangedPermissionsAskAgainAndWriteNothing) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / ".plugins";
    const auto shown = entry("p", {NetworkProxy});
    const std::vector catalogue{entry("p", {NetworkProxy, AgentSpawn})};
    auto outcome = approve_and_install(dir, shown, catalogue, fixed_clock());
    ASSERT_TRUE(std::holds_alternative<ConsentOutdated>(outcome));
    EXPECT_EQ(std::get<ConsentOutdated>(outcome).current, catalogue[0]);
    EXPECT_FALSE(fs::exists(dir / "approvals.json"));
    EXPECT_FALSE(fs::exists(dir / "net.js"));
}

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
        if (c.approvals_is_folder) fs::create_directories(dir / "approvals.json");
        const auto shown = c.catalogue.empty() ? entry("p", {NetworkProxy}) : c.catalogue[0];
        auto outcome = approve_and_install(dir, shown, c.catalogue, fixed_clock());
        std::string message;
        if (auto* failed = std::get_if<ConsentInstallFailed>(&outcome)) message = failed->message;
        if (auto* unsaved = std::get_if<ConsentNotSaved>(&outcome)) message = unsaved->message;
        EXPECT_TRUE(message.starts_with(c.message_start)) << message;
        EXPECT_EQ(load_install_approvals(dir).contains("p"), c.approval_stored);
        EXPECT_FALSE(fs::exists(dir / "net.js"));
        EXPECT_FALSE(fs::exists(tmp.path() / "out.js"));
    }
}

}  // namespace
}  // namespace ombrix::marketplace::consent_test
