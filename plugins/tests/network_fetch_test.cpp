/*
 * Runs a QuickJS script and a Wasm component against a local HTTPS server, with the real network
 * fetch function behind both engines. One server serves the whole suite, and its request counts
 * show whether a refused plugin still reached the network. Tests build their engine from
 * options(), which needs the running server, and manifest() declares the fetch capability, so
 * approval is what varies. first_notice() turns each outcome into one string to compare.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "ombrix/core/file_io.hpp"
#include "ombrix/net/testing/https_server.hpp"
#include "ombrix/plugins/quickjs_engine.hpp"
#include "ombrix/plugins/wasm_engine.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "wasm_cache_for_tests.hpp"

namespace network_fetch_test {

using namespace ombrix::plugins;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class NetworkFetchTest : public ::testing::Test {
protected:
    static inline std::unique_ptr<ombrix::net::testing::HttpsServer> server_;
    static void SetUpTestSuite() {
        auto started = ombrix::net::testing::HttpsServer::start();
        ASSERT_TRUE(started) << started.error().message();
        server_ = std::move(*started);
        // The body is itself a list of actions in JSON: the Wasm component returns the text it
        // fetched as its result, so a "fetched" notice proves the body came through whole.
        server_->set_route("/actions",
                           {.status = 200, .headers = {}, .body = R"([{"Notify":"fetched"}])"});
    }
    static void TearDownTestSuite() { server_.reset(); }

    ombrix::testing::TempFolder vault;

    PluginEngineOptions options(bool approved) const {
        PluginEngineOptions out{.plugin_folder = vault.path() / ".plugins",
                                .vault_root = vault.path()};
        out.host.fetch_text =
            network_fetch_text({.max_time = std::chrono::seconds(2), .env = server_->curl_env()});
        // Without approval the callback stays unset, which the engines must treat as a refusal.
        if (approved) out.host.network_approved = [](std::string_view) { return true; };
        out.wasm_runtime.cache_dir = ombrix::plugins::testing::shared_wasm_cache();
        return out;
    }

    static PluginManifest manifest(PluginRuntimeKind runtime) {
        return {.id = "fetcher",
                .entry_script = "x",
                .runtime = runtime,
                .capabilities = {PluginCapability::NetworkFetch}};
    }
};

// Folds a run into one string: the engine's error, else the first notice, else empty. A comparison
// that fails then prints the error of the run.
std::string first_notice(const PluginRunResult& result) {
    if (!result) return result.error();
    for (const auto& action : *result) {
        if (const auto* notify = std::get_if<Notify>(&action)) return notify->text;
    }
    return "";
}

}  // namespace

TEST_F(NetworkFetchTest, QuickJsFetchNeedsApproval) {
    const std::string source = "function run(url) { host_notify(host_fetch_text(url)); }";
    const auto m = manifest(PluginRuntimeKind::QuickJs);
    // Counts are compared with this starting value, since the server outlives each test: the
    // refused run must leave it as it is and the approved one must add exactly 1.
    const size_t before = server_->request_count("/ok");

    QuickJsPluginEngine denied(options(false));
    EXPECT_EQ(first_notice(denied.execute_js_source(m, source, server_->url("/ok"), {})),
              "ERR: 插件的 networkFetch 权限尚未获得批准 (可在插件市场的本地插件列表中授权)");
    EXPECT_EQ(server_->request_count("/ok"), before);

    QuickJsPluginEngine approved(options(true));
    EXPECT_EQ(first_notice(approved.execute_js_source(m, source, server_->url("/ok"), {})),
              "hello from ombrix\n");
    EXPECT_EQ(server_->request_count("/ok"), before + 1);
    EXPECT_TRUE(first_notice(approved.execute_js_source(m, source, server_->url("/missing"), {}))
                    .starts_with("ERR: HTTP 请求失败: "));
    EXPECT_EQ(first_notice(approved.execute_js_source(m, source, "ftp://x/", {})),
              "ERR: 仅支持 http:// 或 https:// 协议");
}

// The script's deadline is 300 ms, yet the run must succeed with the error text of the fetch. The
// script keeps the first four characters, "ERR:", because the rest depends on how the request
// failed.
TEST_F(NetworkFetchTest, QuickJsDeadlineLeavesFetchTimeOut) {
    auto engine_options = options(true);
    engine_options.quickjs.deadline = 300ms;
    QuickJsPluginEngine engine(engine_options);
    // The stalled fetch takes the curl limit (2 s), far past the deadline.
    auto result = engine.execute_js_source(
        manifest(PluginRuntimeKind::QuickJs),
        "function run(url) { host_notify(host_fetch_text(url).slice(0, 4)); }",
        server_->url("/stall"), {});
    EXPECT_EQ(first_notice(result), "ERR:");
}

TEST_F(NetworkFetchTest, WasmFetchNeedsApproval) {
    auto bytes =
        ombrix::core::read_file_bytes(fs::path(OMBRIX_TEST_DATA_DIR) / "wasm" / "echo_fetch.wasm");
    ASSERT_TRUE(bytes);
    const auto m = manifest(PluginRuntimeKind::WasmComponent);
    auto denied = WasmPluginEngine::create(options(false));
    ASSERT_TRUE(denied) << denied.error();
    // The component gets the address as its input. A refused fetch fails its whole run, where a
    // QuickJS script gets an "ERR: " string and goes on.
    auto refused = denied->execute_wasm_bytes(m, *bytes, server_->url("/actions"), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "Wasm 插件返回错误: 插件的 networkFetch 权限尚未获得批准 "
              "(可在插件市场的本地插件列表中授权)");
    EXPECT_EQ(server_->request_count("/actions"), 0u);

    auto approved = WasmPluginEngine::create(options(true));
    ASSERT_TRUE(approved) << approved.error();
    EXPECT_EQ(first_notice(approved->execute_wasm_bytes(m, *bytes, server_->url("/actions"), {})),
              "fetched");
    EXPECT_EQ(server_->request_count("/actions"), 1u);
}
}  // namespace network_fetch_test
