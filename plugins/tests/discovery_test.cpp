/*
 * Fills temporary folders with files, links and pipes and checks which of them discovery turns
 * into plugin manifests. The built-in manifests lead the list, and the folder's own follow. Slash
 * commands are also gathered by a second function, which is checked against the manifests' own
 * lists. The last test covers the folder stamp, a text that is compared before and after a step to
 * see whether the folder changed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "ombrix/plugins/discovery.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace discovery_test {

using namespace ombrix::plugins;
namespace fs = std::filesystem;

namespace {

const char* kManifest = R"({"id": "%s", "name": "N", "version": "1", "description": "d",
  "entryScript": "x.js", "slashCommands": [{"name": "%s", "label": "L", "snippet": "s"}]})";

// Each replace takes the first marker still left, so the id goes in before the command name: "one"
// gives the id one and the command one-cmd. An id must not contain the marker itself, or the
// second replace would hit it.
std::string manifest_text(const std::string& id) {
    std::string out = kManifest;
    out.replace(out.find("%s"), 2, id);
    out.replace(out.find("%s"), 2, id + "-cmd");
    return out;
}

std::vector<std::string> ids_after_builtins(const std::vector<PluginManifest>& manifests) {
    std::vector<std::string> out;
    // Skips the three built-ins at the front. The rest are sorted because a folder's files are
    // listed in no fixed order.
    for (size_t i = 3; i < manifests.size(); ++i) out.push_back(manifests[i].id);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Discovery, BuiltinsComeFirstAndAloneForMissingOrEmptyFolders) {
    ombrix::testing::TempFolder dir;
    for (const auto& folder : {dir.path() / "missing", dir.path()}) {
        auto manifests = discover_vault_plugins(folder);
        ASSERT_EQ(manifests.size(), 3u);
        EXPECT_EQ(manifests[0].id, "mermaid-to-canvas");
        EXPECT_EQ(manifests[1].id, "ai-arch-generator");
        EXPECT_EQ(manifests[2].id, "excalidrawlib-manager");
        EXPECT_TRUE(discover_plugin_slash_commands(folder).empty());
    }
}

TEST(Discovery, FileTable) {
    ombrix::testing::TempFolder dir;
    dir.write("notes.js", "");
    dir.write("a.b.js", "");
    // This name has no stem, and upper.JS and comp.Wasm below show that extensions are matched by
    // case; none of the three becomes a plugin.
    dir.write(".js", "");
    dir.write("upper.JS", "");
    dir.write("comp.Wasm", "");
    dir.write("gt.wasm", "");
    dir.write("GTD.wasm", "");
    dir.write("my_gtd.wasm", "");
    dir.write("readme.txt", "");
    dir.write("approvals.json", R"({"x": {"pluginId": "x"}})");
    dir.write("agent_servers.json", R"({"agentServers": []})");
    // Permissions are spelled in lower case, so canvasWrite here makes the whole manifest
    // unreadable and the file is skipped.
    dir.write("bad_permission.json",
              R"({"id": "bad", "name": "N", "version": "1", "description": "d",
                  "entryScript": "x.js", "permissions": ["canvasWrite"]})");
    dir.write("good.json", manifest_text("good"));
    dir.write("mermaid.json", manifest_text("mermaid-to-canvas"));
    fs::create_directories(dir.path() / "folder.js");
    fs::create_directories(dir.path() / "preferences");
    dir.write("preferences/inner.js", "");
    // Opening a pipe for reading blocks until a writer comes, so discovery has to check the file
    // type before it reads, or this test would hang.
    ASSERT_EQ(::mkfifo((dir.path() / "p.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir.path() / "q.js").c_str(), 0600), 0);

    auto manifests = discover_vault_plugins(dir.path());
    // The vault's mermaid-to-canvas stays in the list beside the built-in: discovery does not drop
    // repeated ids.
    EXPECT_EQ(ids_after_builtins(manifests),
              (std::vector<std::string>{"good", "js:a.b", "js:notes", "mermaid-to-canvas",
                                        "wasm:GTD", "wasm:gt", "wasm:my_gtd"}));
    for (const auto& manifest : manifests) {
        if (manifest.id == "js:notes") {
            EXPECT_EQ(manifest.name, "⚡ notes (QuickJS)");
            EXPECT_EQ(manifest.description, "本地 QuickJS 脚本插件 (notes.js)");
            EXPECT_EQ(manifest.entry_script, "notes.js");
            EXPECT_EQ(manifest.runtime, PluginRuntimeKind::QuickJs);
            EXPECT_EQ(manifest.capabilities, (std::vector{PluginCapability::CanvasWrite,
                                                          PluginCapability::AssetLibraryImport}));
        }
        // Of the three components found here, my_gtd alone has the GTD command: its name contains
        // gtd in lower case, which GTD and gt do not.
        if (manifest.id == "wasm:my_gtd") {
            EXPECT_EQ(manifest.runtime, PluginRuntimeKind::WasmComponent);
            ASSERT_EQ(manifest.slash_commands.size(), 1u);
            EXPECT_EQ(manifest.slash_commands[0].name, "gtd");
            EXPECT_EQ(manifest.slash_commands[0].snippet.size(), 103u);
            EXPECT_EQ(manifest.preferences.size(), 2u);
            EXPECT_EQ(manifest.permissions,
                      (std::vector{PluginPermission::VaultRead, PluginPermission::CanvasWrite}));
        }
        if (manifest.id == "wasm:GTD" || manifest.id == "wasm:gt") {
            EXPECT_TRUE(manifest.slash_commands.empty()) << manifest.id;
            EXPECT_EQ(manifest.description,
                      "本地 Wasm Component 插件 (" + manifest.id.substr(5) + ".wasm)");
        }
    }
}

TEST(Discovery, LinksAreFollowedInsideButNotOut) {
    ombrix::testing::TempFolder dir;
    const fs::path plugins = dir.path() / ".plugins";
    fs::create_directories(plugins);
    dir.write("outside.json", manifest_text("outside"));
    dir.write(".plugins/real.json", manifest_text("inside"));
    // The first link leads out of the plugin folder and is dropped. The second stays inside, so
    // its target is read twice, once under each name.
    fs::create_symlink(dir.path() / "outside.json", plugins / "out.json");
    fs::create_symlink("real.json", plugins / "alias.json");
    auto manifests = discover_vault_plugins(plugins);
    EXPECT_EQ(ids_after_builtins(manifests), (std::vector<std::string>{"inside", "inside"}));
}

TEST(Discovery, OversizedManifestIsSkipped) {
    ombrix::testing::TempFolder dir;
    std::string big = manifest_text("big");
    // Inserted before the closing brace, so the text stays valid JSON and its size is the one
    // reason to skip it.
    big.insert(big.size() - 1, ", \"pad\": \"" + std::string(kMaxManifestBytes, 'x') + "\"");
    dir.write("big.json", big);
    EXPECT_EQ(discover_vault_plugins(dir.path()).size(), 3u);
}

TEST(Discovery, SlashCommandsFollowDiscoveryOrder) {
    ombrix::testing::TempFolder dir;
    dir.write("one.json", manifest_text("one"));
    dir.write("gtd_workflow.wasm", "");
    auto manifests = discover_vault_plugins(dir.path());
    // The folder's listing order is not known in advance, so the expected order is taken from the
    // manifests; the sorted comparison at the end then pins the names.
    std::vector<std::string> expected;
    for (const auto& manifest : manifests) {
        for (const auto& command : manifest.slash_commands) expected.push_back(command.name);
    }
    std::vector<std::string> names;
    for (const auto& command : discover_plugin_slash_commands(dir.path())) {
        names.push_back(command.name);
    }
    EXPECT_EQ(names, expected);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"gtd", "one-cmd"}));
}
// A Wasm GTD component offers its settings; a choice's default is one of
// its choices, so the preferences dialog shows it chosen.
TEST(Discovery, GtdComponentDefaultsAreAmongTheChoices) {
    ombrix::testing::TempFolder dir;
    dir.write("gtd_workflow.wasm", "");
    size_t dropdowns = 0;
    for (const auto& manifest : discover_vault_plugins(dir.path())) {
        for (const auto& pref : manifest.preferences) {
            if (pref.type != PluginPrefType::Dropdown || !pref.default_value) continue;
            // Counted so that the test cannot pass by finding no dropdown at all.
            ++dropdowns;
            EXPECT_NE(std::find(pref.options.begin(), pref.options.end(), *pref.default_value),
                      pref.options.end())
                << manifest.id << " " << pref.name;
        }
    }
    EXPECT_EQ(dropdowns, 1u);
}

// The stamp changes with every change of the folder's files, and only then.
TEST(Discovery, FolderStampFollowsEveryChange) {
    ombrix::testing::TempFolder dir;
    dir.write("one.json", manifest_text("one"));
    dir.write("agent_servers.json", "[]");
    struct Step {
        const char* name;
        std::function<void()> change;
        bool changes;
    } steps[] = {
        {"nothing", [] {}, false},
        {"a file rewritten in place", [&] { dir.write("agent_servers.json", "[ ]"); }, true},
        {"a file added", [&] { dir.write("two.js", ""); }, true},
        {"a file removed", [&] { fs::remove(dir.path() / "two.js"); }, true},
        {"a file replaced by a rename",
         [&] {
             // Same final name and same text as before, so the stamp must rest on more than names
             // and sizes.
             dir.write("next.tmp", manifest_text("one"));
             fs::rename(dir.path() / "next.tmp", dir.path() / "one.json");
         },
         true},
    };
    // The steps build on one another in one folder: two.js is added by one and removed by the
    // next.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string before = plugin_folder_stamp(dir.path());
        step.change();
        EXPECT_EQ(plugin_folder_stamp(dir.path()) != before, step.changes);
    }
    // A missing folder has a stamp of its own instead of an error.
    EXPECT_EQ(plugin_folder_stamp(dir.path() / "missing"), "-\n");
}

}  // namespace discovery_test
