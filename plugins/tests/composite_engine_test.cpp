/*
 * Runs plugin manifests through the composite engine and checks which runtime answers, what comes
 * back and which folder scripts are read from. Manifests come from discovery over a temporary
 * vault or are made by hand, and the engine is told the plugin folder and vault root when it is
 * built. A run yields a list of actions or an error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>

#include "ombrix/plugins/composite_engine.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace composite_engine_test {

using namespace ombrix::plugins;
namespace fs = std::filesystem;

// A canvas run always names its vault's plugin folder.
static_assert(!std::is_default_constructible_v<CompositePluginEngine>);

namespace {

// Returns the first match, so a built-in wins over a vault manifest with the same id. The pointer
// refers into the given list, which must outlive it, and is null when no id matches.
const PluginManifest* find(const std::vector<PluginManifest>& manifests, std::string_view id) {
    for (const auto& manifest : manifests) {
        if (manifest.id == id) return &manifest;
    }
    return nullptr;
}

}  // namespace

TEST(CompositeEngine, DispatchesByRuntimeOverTheVaultsPluginFolder) {
    ombrix::testing::TempFolder vault;
    vault.write(".plugins/hello.js", "function run(i) { host_notify('hello ' + i); }");
    vault.write(".plugins/escape.js",
                "function run() { return [{AddNodes: [{type: 'file', file: '../../x.md'}]}]; }");
    // Claims a built-in's id but names a script that the vault does not hold, so a successful run
    // shows that this manifest was not used.
    vault.write(".plugins/mermaid.json",
                R"({"id": "mermaid-to-canvas", "name": "x", "version": "1", "description": "",
                    "entryScript": "mermaid.js", "runtime": "quickJs"})");
    CompositePluginEngine engine(
        {.plugin_folder = vault.path() / ".plugins", .vault_root = vault.path()});
    const auto manifests = discover_vault_plugins(vault.path() / ".plugins");

    auto hello = engine.execute(*find(manifests, "js:hello"), "there", {});
    ASSERT_TRUE(hello) << hello.error();
    EXPECT_EQ(std::get<Notify>(hello->at(0)).text, "hello there");

    // The first manifest with an id wins: the built-in converter.
    auto mermaid = engine.execute(*find(manifests, "mermaid-to-canvas"), "A --> B", {});
    ASSERT_TRUE(mermaid) << mermaid.error();
    EXPECT_EQ(std::get<AddNodes>(mermaid->at(0)).nodes.size(), 2u);

    auto escape = engine.execute(*find(manifests, "js:escape"), "", {});
    ASSERT_FALSE(escape);
    EXPECT_TRUE(escape.error().starts_with("节点文件路径超出仓库范围")) << escape.error();

    // Keeps the built-in's other fields, so the id alone makes the engine refuse it.
    PluginManifest unknown = *find(manifests, "ai-arch-generator");
    unknown.id = "nope";
    auto failed = engine.execute(unknown, "", {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "未知插件: nope");
}

TEST(CompositeEngine, ScriptsComeFromItsFolderNotTheWorkingFolder) {
    ombrix::testing::TempFolder vault;
    ombrix::testing::TempFolder elsewhere;
    elsewhere.write(".plugins/only_here.js", "host_notify('wrong folder');");
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.path());
    CompositePluginEngine engine(
        {.plugin_folder = vault.path() / ".plugins", .vault_root = vault.path()});
    PluginManifest manifest = script_plugin_manifest("only_here", "only_here.js");
    auto result = engine.execute(manifest, "", {});
    // Restored before the assertion, which would leave the test early on failure.
    fs::current_path(before);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("读取 QuickJS 插件 ")) << result.error();
}
}  // namespace composite_engine_test
