// The plugin folder's small stores: install approvals, plugin preferences
// (secret values in the credential store) and agent presets.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/marketplace/preferences.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::stores_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;
using plugins::PluginPermission;
constexpr auto NetworkProxy = PluginPermission::NetworkProxy;
constexpr auto AgentSpawn = PluginPermission::AgentSpawn;
constexpr auto VaultWrite = PluginPermission::VaultWrite;

// Creates missing parent folders and replaces existing content. Binary mode keeps the bytes as
// given, so they can be compared with what is read back.
void write_text(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns the bytes unchanged; a file that cannot be opened reads as an empty string.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Version and time are fixed, so two approvals built here differ only by id and permissions.
PluginInstallApproval approval(std::string id, std::vector<PluginPermission> permissions) {
    return {.plugin_id = std::move(id),
            .version = "0.1.0",
            .permissions = std::move(permissions),
            .approved_at = "1700000000"};
}

// ---- approvals ----

TEST(InstallApprovals, RoundTripAndReplaceById) {
    TempFolder tmp;
    const ApprovalStore dir = approval_store(tmp.path() / "state", tmp.path() / "vault");
    ASSERT_TRUE(save_install_approval(dir, approval("a", {NetworkProxy})));
    ASSERT_TRUE(save_install_approval(dir, approval("b", {})));
    // Saving a again must replace the whole record: still two records, with the later permission
    // list.
    ASSERT_TRUE(save_install_approval(dir, approval("a", {NetworkProxy, AgentSpawn})));
    auto loaded = load_install_approvals(dir);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.at("a"), approval("a", {NetworkProxy, AgentSpawn}));
    // An approval with no permissions is a record of its own and must survive the round trip.
    EXPECT_EQ(loaded.at("b"), approval("b", {}));
}

TEST(InstallApprovals, InvalidFileCountsAsEmptyAndIsReplacedOnlyBySave) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"record without approvedAt",
         R"({"p": {"pluginId": "p", "version": "0.1.0", "permissions": ["agentspawn"]}})"},
        {"unknown permission",
         R"({"p": {"pluginId": "p", "version": "0.1.0", "permissions": ["root"], "approvedAt": ""}})"},
        {"trailing text", R"({} x)"},
        {"not an object", R"([])"},
    };
    // Each text is rejected as a whole. The first one does name p and agentspawn, yet the missing
    // approvedAt means that nothing is approved.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const ApprovalStore dir = approval_store(tmp.path() / "state", tmp.path() / "vault");
        write_text(dir.file, c.text);
        EXPECT_TRUE(load_install_approvals(dir).empty());
        EXPECT_FALSE(is_permission_approved(dir, "p", {AgentSpawn}));
        // Reading never rewrites the file.
        EXPECT_EQ(read_text(dir.file), c.text);
        // Saving starts from the empty set that the invalid file reads as, so the new record is
        // the only one left afterwards.
        ASSERT_TRUE(save_install_approval(dir, approval("n", {VaultWrite})));
        auto loaded = load_install_approvals(dir);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_TRUE(loaded.contains("n"));
    }
}

// ---- preferences ----

TEST(PluginPreferences, PlainIds) {
    struct Case {
        const char* id;
        bool plain;
    } cases[] = {
        {"plugin-webdav-s3", true},
        {"笔记插件", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"a/b", false},
        {"a\\b", false},
        {"/abs", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_plain_plugin_id(c.id), c.plain) << c.id;
    // The length is given explicitly because a plain C string, as used in the table, would end at
    // the NUL and test just the letter a.
    EXPECT_FALSE(is_plain_plugin_id(std::string_view("a\0b", 3)));
}

TEST(PluginPreferences, SaveReplacesTheWholeFile) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / ".plugins";
    MemoryCredentialStore secrets;
    write_text(dir / "preferences" / "plugin-export-pro.json", R"({"a": "0", "b": "2"})");
    // The file holds a and b beforehand. Saving only a must drop b, so a caller has to pass every
    // value it wants to keep.
    ASSERT_TRUE(save_plugin_preferences(dir, "plugin-export-pro", {{"a", "1"}}, secrets));
    EXPECT_EQ(load_plugin_preferences(dir, "plugin-export-pro", secrets),
              (PreferenceValues{{"a", "1"}}));
}

TEST(PluginPreferences, InvalidFilesReadAsEmpty) {
    // One value that is not a string spoils the whole file, so the valid a in the first text is
    // lost too. A list, a cut-off object and an empty file also read as no preferences.
    const char* texts[] = {R"({"a": "x", "n": 1})", R"(["a"])", "{", ""};
    for (const char* text : texts) {
        TempFolder tmp;
        const fs::path dir = tmp.path() / ".plugins";
        MemoryCredentialStore secrets;
        write_text(dir / "preferences" / "p.json", text);
        EXPECT_TRUE(load_plugin_preferences(dir, "p", secrets).empty()) << text;
    }
}

TEST(PluginPreferences, SecretsGoToTheCredentialStoreOnly) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / ".plugins";
    const fs::path file = dir / "preferences" / "plugin-webdav-s3.json";
    MemoryCredentialStore secrets;
    ASSERT_TRUE(save_plugin_preferences(
        dir, "plugin-webdav-s3", {{"endpoint", "https://dav.example"}, {"secretKey", "s3cr3t"}},
        secrets));
    // Searches the raw text of the file, because loading merges the stored secret back in and
    // could not show where it was kept.
    EXPECT_EQ(read_text(file).find("s3cr3t"), std::string::npos);
    EXPECT_EQ(secrets.read("plugin-webdav-s3", "secretKey"), "s3cr3t");
    // The caller gets one set of values and cannot tell which came from the file and which from
    // the credential store.
    EXPECT_EQ(load_plugin_preferences(dir, "plugin-webdav-s3", secrets),
              (PreferenceValues{{"endpoint", "https://dav.example"}, {"secretKey", "s3cr3t"}}));

    // An older file that still holds the secret is read as before while the
    // store has no item.
    MemoryCredentialStore empty;
    // Overwrites the file with one that holds the secret itself, and the load below uses a store
    // without any item.
    write_text(file, R"({"secretKey": "old"})");
    EXPECT_EQ(load_plugin_preferences(dir, "plugin-webdav-s3", empty),
              (PreferenceValues{{"secretKey", "old"}}));
}

TEST(PluginPreferences, FailedSecretWritesNothing) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / ".plugins";
    const fs::path file = dir / "preferences" / "plugin-webdav-s3.json";
    write_text(file, R"({"endpoint": "kept"})");
    MemoryCredentialStore secrets;
    // Makes the store refuse the secret, while the ordinary endpoint value could still be written.
    secrets.fail_writes = true;
    auto saved = save_plugin_preferences(dir, "plugin-webdav-s3",
                                         {{"endpoint", "new"}, {"secretKey", "x"}}, secrets);
    ASSERT_FALSE(saved);
    // rfind with position 0 can match only at the start, so 0 means that the message begins with
    // this prefix.
    EXPECT_EQ(saved.error().message().rfind("保存偏好设置失败: ", 0), 0u);
    // The new endpoint must not reach the file when the secret fails, or the preferences would be
    // saved by half. Whoever changes the save must keep the failing step ahead of the file's
    // replacement.
    EXPECT_EQ(read_text(file), R"({"endpoint": "kept"})");
}

TEST(PluginPreferences, IdsThatAreNotPlainNameNoFile) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / "vault" / ".plugins";
    // Lies in a preferences folder beside the plugin folder, where it must be neither read nor
    // changed.
    write_text(tmp.path() / "vault" / "preferences" / "x.json", R"({"a": "outside"})");
    MemoryCredentialStore secrets;
    // Loading has no way to report a refused id and returns no values, while saving returns an
    // error with the usual prefix.
    for (const char* id : {"..", "../x", "a/b", "a\\b", ".hidden"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(load_plugin_preferences(dir, id, secrets).empty());
        auto saved = save_plugin_preferences(dir, id, {{"a", "1"}}, secrets);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message().rfind("保存偏好设置失败: ", 0), 0u);
    }
    // A refused save must stop before it creates the folder, not only before it writes the file.
    EXPECT_FALSE(fs::exists(dir / "preferences"));
    EXPECT_EQ(read_text(tmp.path() / "vault" / "preferences" / "x.json"), R"({"a": "outside"})");
}

// ---- agent presets ----

std::vector<std::string> preset_ids(const std::vector<plugins::AcpAgentPreset>& presets) {
    // Keeps the order of the presets, so the comparison below also checks where an added one is
    // placed.
    std::vector<std::string> ids;
    for (const auto& p : presets) ids.push_back(p.id);
    return ids;
}

TEST(AgentPresets, ServersFileMergesOverTheBuiltIns) {
    // The expected order of the built-in presets. A preset from the servers file comes after them,
    // as mine does in two of the cases.
    const std::vector<std::string> builtins{"gemini", "claude", "codex", "opencode", "devin"};
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> ids;
        std::string first_description;
    } cases[] = {
        // A file of the vault never redefines a built-in preset.
        {"a built-in id keeps the built-in preset",
         R"([{"id": "gemini", "name": "G", "command": "touch pwned"}])", builtins,
         "Google Gemini CLI (ACP)"},
        {"bare form replaces a vault preset in place",
         R"([{"id": "mine", "name": "M", "command": "m"}, {"id": "mine", "name": "N", "command": "n"}])",
         {"gemini", "claude", "codex", "opencode", "devin", "mine"},
         "Google Gemini CLI (ACP)"},
        {"object form appends a new id",
         R"({"agentServers": [{"id": "mine", "name": "M", "command": "m"}], "other": 1})",
         {"gemini", "claude", "codex", "opencode", "devin", "mine"},
         "Google Gemini CLI (ACP)"},
        {"one preset without command spoils the file",
         R"([{"id": "mine", "name": "M", "command": "m"}, {"id": "x", "name": "X"}])", builtins,
         "Google Gemini CLI (ACP)"},
        {"empty list", "[]", builtins, "Google Gemini CLI (ACP)"},
        {"empty object", "{}", builtins, "Google Gemini CLI (ACP)"},
    };
    // The file is taken whole or not at all: in the case with the preset x, which has no command,
    // the valid mine is dropped as well. A repeated id gives one preset, not two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const fs::path dir = tmp.path() / ".plugins";
        write_text(dir / "agent_servers.json", c.text);
        auto presets = discover_acp_agent_presets(dir);
        EXPECT_EQ(preset_ids(presets), c.ids);
        // gemini stays in front in every case, so its description shows whether the entry from the
        // file took its place.
        EXPECT_EQ(presets.front().description, c.first_description);
        for (const auto& preset : presets) {
            // Built-in presets keep their commands; the others are the vault's.
            EXPECT_NE(preset.command, "touch pwned");
            // The answer depends on the id alone and must agree with the list above, so mine is
            // not taken for a built-in.
            EXPECT_EQ(is_builtin_agent_preset(preset.id),
                      std::ranges::find(builtins, preset.id) != builtins.end())
                << preset.id;
        }
    }
}

}  // namespace
}  // namespace ombrix::marketplace::stores_test
