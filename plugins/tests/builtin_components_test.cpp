/*
 * Runs the bundled wasm components end to end in a temporary vault. run_installed copies a
 * component's bytes into the .plugins folder, lets discovery turn that folder into manifests,
 * picks the one with the matching id and executes it through a CompositePluginEngine. The tests
 * then unpack the returned actions and compare texts, positions and notices with fixed values.
 * Installation has to come before discovery, and runs within one test share the same vault.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ombrix/plugins/builtin_components.hpp"
#include "ombrix/plugins/composite_engine.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "wasm_cache_for_tests.hpp"

namespace builtin_components_test {

using namespace ombrix::plugins;
namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so components installed by one test are not in
// the vault of the next.
class BuiltinComponentsTest : public ::testing::Test {
protected:
    ombrix::testing::TempFolder vault;

    CompositePluginEngine engine() const {
        PluginEngineOptions options{.plugin_folder = vault.path() / ".plugins",
                                    .vault_root = vault.path()};
        // The cache folder comes from a shared helper, so it does not change with the per-test
        // vault.
        options.wasm_runtime.cache_dir = ombrix::plugins::testing::shared_wasm_cache();
        return CompositePluginEngine(std::move(options));
    }

    // Installs the component the way the marketplace does and runs it as
    // discovery finds it.
    PluginRunResult run_installed(const std::string& file_name, std::string_view input,
                                  const PluginContext& context) {
        auto bytes = builtin_component(file_name);
        // ASSERT_* needs a void function, so a missing component is only recorded here; the next
        // line then writes an empty file instead of dereferencing an empty result.
        EXPECT_TRUE(bytes) << file_name;
        vault.write(fs::path(".plugins") / file_name, bytes ? *bytes : "");
        // Drops the five characters of ".wasm": git_sync.wasm becomes wasm:git_sync. The name
        // passed in must carry that suffix.
        const std::string id = "wasm:" + file_name.substr(0, file_name.size() - 5);
        for (const auto& manifest : discover_vault_plugins(vault.path() / ".plugins")) {
            if (manifest.id == id) return engine().execute(manifest, input, context);
        }
        // Returning an error as well lets the caller's ASSERT_TRUE end the test.
        ADD_FAILURE() << "not discovered: " << id;
        return std::unexpected("not discovered");
    }
};

// Keeps the Notify texts in action order and skips other kinds, so callers check the number of
// actions separately.
std::vector<std::string> notices(const PluginActions& actions) {
    std::vector<std::string> out;
    for (const auto& action : actions) {
        if (const auto* notify = std::get_if<Notify>(&action)) out.push_back(notify->text);
    }
    return out;
}

const PluginContext kContext{.viewport_center = {300.5f, -40.0f}, .existing_node_count = 2};

}  // namespace

TEST_F(BuiltinComponentsTest, NoticeComponents) {
    struct Case {
        const char* file;
        const char* notice;
    };
    const Case cases[] = {
        {"git_sync.wasm", "📦 Git 同步插件: 正在检测本地 Vault Git 仓库状态并准备自动快照提交..."},
        {"cloud_sync.wasm",
         "☁️ 外部云存储插件: 正在同步 Vault 到目标 WebDAV / S3 存储桶..."},
    };
    // On the second pass the first component is still installed, so the run also depends on the
    // choice by id.
    for (const auto& c : cases) {
        auto result = run_installed(c.file, "", kContext);
        ASSERT_TRUE(result) << c.file << ": " << result.error();
        EXPECT_EQ(notices(*result), std::vector<std::string>{c.notice});
        EXPECT_EQ(result->size(), 1u);
    }
}

TEST_F(BuiltinComponentsTest, FormulaCard) {
    // Outer whitespace is trimmed, while the inner quotes must come through unchanged.
    auto result = run_installed("latex_math.wasm", "  E = \"mc\"^2\n", kContext);
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->size(), 2u);
    const auto& nodes = std::get<AddNodes>(result->at(0)).nodes;
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_TRUE(nodes[0].id.starts_with("math-")) << nodes[0].id;
    EXPECT_EQ(nodes[0].text, "LaTeX: $$ E = \"mc\"^2 $$");
    EXPECT_EQ(nodes[0].x, 180.0f);  // 300.5 − 120 = 180.5, rounded to even
    // -40 − 40. The x offset of 120 is half the width of 240, which centres the card horizontally
    // up to rounding.
    EXPECT_EQ(nodes[0].y, -80.0f);
    EXPECT_EQ(nodes[0].width, 240.0f);
    EXPECT_EQ(nodes[0].color, "#cba6f7");
    EXPECT_EQ(notices(*result), std::vector<std::string>{"📐 LaTeX 公式插件已生成数学节点"});

    // Blank input is no error: a sample formula takes the place of the user's.
    auto blank = run_installed("latex_math.wasm", " ", kContext);
    ASSERT_TRUE(blank) << blank.error();
    EXPECT_EQ(std::get<AddNodes>(blank->at(0)).nodes.at(0).text,
              "LaTeX: $$ \\int_{0}^{\\infty} e^{-x^2} dx = \\frac{\\sqrt{\\pi}}{2} $$");
}

TEST_F(BuiltinComponentsTest, GtdCards) {
    auto result = run_installed("gtd_workflow.wasm", "", kContext);
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->size(), 2u);
    const auto& nodes = std::get<AddNodes>(result->at(0)).nodes;
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].text, "📥 收集箱\n- [ ] 收集箱待办 1");
    EXPECT_EQ(nodes[2].text, "✅ 已完成\n- [x] 已完成事项");
    EXPECT_EQ(nodes[1].x, nodes[0].x + 230.0f);
    // -40 − 60, the same height offset from the viewport centre whatever the input text.
    EXPECT_EQ(nodes[0].y, -100.0f);
    EXPECT_NE(nodes[0].id, nodes[1].id);
    EXPECT_EQ(notices(*result), std::vector<std::string>{"📋 GTD 看板已生成 3 张待办卡片"});
}
}  // namespace builtin_components_test
