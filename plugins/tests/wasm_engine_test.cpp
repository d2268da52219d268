/*
 * Runs prebuilt Wasm components through the engine, which hosts them in Node.js, and compares the
 * actions or the error text that come back. The fixture's run() creates an engine, feeds it the
 * bytes of a named fixture and then checks that no child process stays behind. The tests share one
 * cache of transpiled components across the program, while each has its own temporary vault. They
 * cover results and load errors, approval of network access, limits on time and memory, the
 * privacy of the cache, finding Node.js and the host folder, and where entry files may live.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "ombrix/core/file_io.hpp"
#include "ombrix/plugins/composite_engine.hpp"
#include "ombrix/plugins/wasm_engine.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "wasm_cache_for_tests.hpp"

namespace wasm_engine_test {

using namespace ombrix::plugins;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(OMBRIX_TEST_DATA_DIR) / "wasm";

// ASSERT macros need a function that returns nothing, so a missing fixture is recorded with EXPECT
// and empty bytes go on to the engine.
std::string fixture_bytes(const std::string& name) {
    auto bytes = ombrix::core::read_file_bytes(kFixtures / (name + ".wasm"));
    EXPECT_TRUE(bytes) << name;
    return bytes ? *bytes : std::string();
}

// Grants no capability unless a test asks for one. The id "wasm:test" and the entry "test.wasm"
// are matched by the approval callback and by the file written in the entry test.
PluginManifest component_manifest(std::vector<PluginCapability> capabilities = {}) {
    PluginManifest manifest;
    manifest.id = "wasm:test";
    manifest.entry_script = "test.wasm";
    manifest.runtime = PluginRuntimeKind::WasmComponent;
    manifest.capabilities = std::move(capabilities);
    return manifest;
}

std::vector<std::string> notices(const PluginActions& actions) {
    std::vector<std::string> out;
    for (const auto& action : actions) {
        if (const auto* notify = std::get_if<Notify>(&action)) out.push_back(notify->text);
    }
    return out;
}

// Processes whose parent is this test program (children left behind).
std::vector<std::string> child_processes() {
    std::vector<std::string> out;
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state, parent;
        // The stat file starts with process id, name, state and parent id. Entries of /proc that
        // are not processes, and processes that ended since the listing, fail to read here and are
        // skipped.
        if (!(stat >> pid >> name >> state >> parent)) continue;
        // A process in state Z has already ended and just waits to be collected, so it does not
        // count as left running.
        if (parent == self && state != "Z") out.push_back(pid + " " + name);
    }
    return out;
}

class WasmEngineTest : public ::testing::Test {
protected:
    const fs::path& cache_ = ombrix::plugins::testing::shared_wasm_cache();

    ombrix::testing::TempFolder vault;

    PluginEngineOptions options() const {
        PluginEngineOptions out{.plugin_folder = vault.path() / ".plugins",
                                .vault_root = vault.path()};
        out.wasm_runtime.cache_dir = cache_;
        return out;
    }

    PluginRunResult run(const std::string& fixture, PluginEngineOptions engine_options,
                        const PluginManifest& manifest = component_manifest(),
                        std::string_view input = "") {
        auto engine = WasmPluginEngine::create(std::move(engine_options));
        // A failure to create the engine is returned like a failed run, so tests for a bad Node.js
        // can check either through one result.
        if (!engine) return std::unexpected(engine.error());
        auto result =
            engine->execute_wasm_bytes(manifest, fixture_bytes(fixture), input, PluginContext{});
        // Checked while the engine still exists, so the process must be gone when the call returns
        // and not merely when the engine is destroyed. This holds for runs that were killed as
        // well.
        EXPECT_EQ(child_processes(), std::vector<std::string>{}) << fixture;
        return result;
    }
};

}  // namespace

TEST_F(WasmEngineTest, FixtureTable) {
    struct Case {
        const char* fixture;
        bool ok;
        std::vector<std::string> notices;  // on success
        const char* error_prefix;          // on failure
    };
    // The prefixes tell the stages apart: loading the component, instantiating it, calling run(),
    // an error the plugin returned, and a result that does not parse. An empty array is a valid
    // result with no actions, but empty text is not. The env_report row must find no environment
    // variables, arguments or opened folders.
    const Case cases[] = {
        {"ok", true, {"ok"}, ""},
        {"empty_array", true, {}, ""},
        {"empty_text", false, {}, "解析 Wasm 插件返回的 Action JSON 失败: "},
        {"error_case", false, {}, "Wasm 插件返回错误: plugin says no"},
        {"trap", false, {}, "调用 Wasm Component run() 失败: "},
        {"no_run", false, {}, "实例化 Wasm Component 失败: "},
        {"one_param", false, {}, "实例化 Wasm Component 失败: "},
        {"plain_result", false, {}, "实例化 Wasm Component 失败: "},
        {"core_module", false, {}, "加载 Wasm Component 失败: "},
        {"env_report", true, {"env=0 args=0 preopens=0"}, ""},
        // Tag 1 (error), code 1 ("access-denied").
        {"socket", true, {"socket=1:1"}, ""},
    };
    for (const auto& c : cases) {
        auto result = run(c.fixture, options());
        ASSERT_EQ(result.has_value(), c.ok) << c.fixture << ": " << (result ? "" : result.error());
        if (result) {
            EXPECT_EQ(notices(*result), c.notices) << c.fixture;
        } else {
            EXPECT_TRUE(result.error().starts_with(c.error_prefix))
                << c.fixture << ": " << result.error();
        }
    }
}

TEST_F(WasmEngineTest, FetchNeedsCapabilityAndApproval) {
    auto engine_options = options();
    // The callback holds this counter by reference, so each copy of the options adds to the same
    // number. It stays 0 through both refusals and ends at 2: one fetch that worked and one that
    // failed.
    int fetches = 0;
    engine_options.host.fetch_text =
        [&](std::string_view url) -> std::expected<std::string, std::string> {
        ++fetches;
        if (url == "https://example.test/actions") return R"([{"Notify":"fetched"}])";
        return std::unexpected("HTTP 请求失败: 404");
    };
    const auto fetching = component_manifest({PluginCapability::NetworkFetch});

    auto undeclared =
        run("echo_fetch", engine_options, component_manifest(), "https://example.test/actions");
    ASSERT_FALSE(undeclared);
    EXPECT_EQ(undeclared.error(), "Wasm 插件返回错误: 插件未声明 networkFetch 权限");

    auto unapproved = run("echo_fetch", engine_options, fetching, "https://example.test/actions");
    ASSERT_FALSE(unapproved);
    EXPECT_EQ(unapproved.error(),
              "Wasm 插件返回错误: 插件的 networkFetch 权限尚未获得批准 "
              "(可在插件市场的本地插件列表中授权)");
    EXPECT_EQ(fetches, 0);

    engine_options.host.network_approved = [](std::string_view id) { return id == "wasm:test"; };
    auto approved = run("echo_fetch", engine_options, fetching, "https://example.test/actions");
    ASSERT_TRUE(approved) << approved.error();
    EXPECT_EQ(notices(*approved), std::vector<std::string>{"fetched"});

    auto failed = run("echo_fetch", engine_options, fetching, "https://example.test/missing");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Wasm 插件返回错误: HTTP 请求失败: 404");
    EXPECT_EQ(fetches, 2);
}

TEST_F(WasmEngineTest, LoopIsKilledAtTheDeadline) {
    auto engine_options = options();
    engine_options.wasm.wall_clock = 1500ms;
    const auto started = std::chrono::steady_clock::now();
    auto result = run("loop", engine_options);
    ASSERT_FALSE(result);
    // The limit of 1500 ms appears in the message as 1.5 s. The 20 s bound below leaves room for
    // starting Node.js on a slow machine.
    EXPECT_EQ(result.error(), "调用 Wasm Component run() 失败: 超时 (1.5 s)");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST_F(WasmEngineTest, LimitsThatEndTheProcessSayWhichTheyWere) {
    struct Case {
        const char* name;
        const char* fixture;
        std::chrono::seconds cpu;
        unsigned heap_mb;
        const char* ending;
    };
    // The first row spends 1 s of processor time in a loop. The second uses the "ok" component
    // that otherwise succeeds, so the heap limit of 1 MB is what ends it.
    const Case cases[] = {
        {"CPU time", "loop", 1s, 128, "CPU 时间超过 1 s 上限 (CPU time limit 1 s)"},
        {"JavaScript heap", "ok", 10s, 1,
         "JavaScript 堆超过 1 MB 上限 (JavaScript heap limit 1 MB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine_options = options();
        engine_options.wasm.cpu = c.cpu;
        engine_options.wasm.max_old_space_mb = c.heap_mb;
        auto result = run(c.fixture, engine_options);
        ASSERT_FALSE(result);
        // Only the ending is compared, because what comes before it depends on the stage at which
        // the process died. The text must also stay on a single line.
        EXPECT_TRUE(result.error().ends_with(c.ending)) << result.error();
        EXPECT_EQ(result.error().find('\n'), std::string::npos) << result.error();
    }
}

TEST_F(WasmEngineTest, ABadComponentsErrorDoesNotRepeatItsInput) {
    auto engine = WasmPluginEngine::create(options());
    ASSERT_TRUE(engine);
    const std::string garbage = "\0asm" + std::string(100 * 1024, 'G');
    auto result = engine->execute_wasm_bytes(component_manifest(), garbage, "", PluginContext{});
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("加载 Wasm Component 失败: ")) << result.error();
    // The input holds 100 * 1024 = 102,400 letters, so a message under 400 bytes cannot contain
    // it.
    EXPECT_LT(result.error().size(), 400u) << result.error();
    EXPECT_EQ(result.error().find('\n'), std::string::npos);
}

TEST_F(WasmEngineTest, MemoryIsCapped) {
    auto engine_options = options();
    // A Wasm page is 64 KiB, so 2048 pages are 128 MiB. The component reports the number it
    // reached in its own error text.
    engine_options.wasm.max_memory_pages = 2048;
    auto result = run("memory_blowup", engine_options);
    ASSERT_FALSE(result);
    // The guest got no more pages than the cap allows.
    const std::string prefix = "Wasm 插件返回错误: pages=";
    // Must hold before the number is read: without the prefix, substr() or stoi() could throw
    // instead of giving a clear failure.
    ASSERT_TRUE(result.error().starts_with(prefix)) << result.error();
    const int pages = std::stoi(result.error().substr(prefix.size()));
    EXPECT_LE(pages, 2048);
    // The lower bound of 1024 pages, 64 MiB, shows that the component really grew its memory and
    // was not stopped at the start.
    EXPECT_GE(pages, 1024);
}

TEST_F(WasmEngineTest, TranspiledComponentIsCachedPrivately) {
    auto result = run("ok", options());
    ASSERT_TRUE(result) << result.error();
    bool found = false;
    for (const auto& entry : fs::directory_iterator(cache_)) {
        // Once a run is over, no staging entry may remain in the cache beside the finished ones.
        EXPECT_FALSE(entry.path().filename().string().starts_with(".staging"));
        if (!fs::exists(entry.path() / "component.js")) continue;
        found = true;
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        // The mask drops the file type bits from the mode; 0700 lets the owner in and nobody else.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Without this an empty cache would pass, as the loop would have nothing to check.
    EXPECT_TRUE(found);
    struct stat info {};
    ASSERT_EQ(::stat(cache_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(WasmEngineTest, OldOrMissingNodeGivesAClearError) {
    // A stand-in for an old Node.js: answers --version, fails everything else.
    const fs::path fake = vault.write("bin/node",
                                      "#!/bin/sh\n"
                                      "if [ \"$1\" = --version ]; then echo v18.19.0; exit 0; fi\n"
                                      "echo \"bad option: $1\" >&2; exit 9\n");
    fs::permissions(fake, fs::perms::owner_all);
    auto engine_options = options();
    // The fake program reports v18.19.0, and that text must come back in the error, so the engine
    // has asked this program for its version.
    engine_options.wasm_runtime.node_program = fake;
    auto result = run("ok", engine_options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "Node.js Engine 初始化失败: 需要 Node.js 20 或更高版本 (当前 v18.19.0)");

    engine_options.wasm_runtime.node_program = vault.path() / "bin" / "missing";
    auto missing = run("ok", engine_options);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Node.js Engine 初始化失败: ")) << missing.error();
}

// An installed copy (bin/ombrix beside share/ombrix/wasm-host, as
// scripts/package lays it out) uses its own host folder; a program without
// one uses the build's.
TEST(WasmHostFolder, AnInstalledCopyUsesTheFolderItShipsWith) {
    ombrix::testing::TempFolder install;
    const fs::path program = install.path() / "bin" / "ombrix";
    install.write("bin/ombrix", "");
    // Recognises the build's folder by its last two names and its host.mjs, since the path above
    // them differs from one machine to another.
    auto is_build_folder = [](const fs::path& dir) {
        return dir.filename() == "wasm-host" && dir.parent_path().filename() == "plugins" &&
               fs::exists(dir / "host.mjs");
    };
    EXPECT_TRUE(is_build_folder(wasm_host_dir_for_program(program)))
        << wasm_host_dir_for_program(program);
    EXPECT_TRUE(is_build_folder(wasm_host_dir_for_program(fs::path())));
    // The same program path gave the build's folder a moment ago; adding this one file beside it
    // is what switches the answer.
    install.write("share/ombrix/wasm-host/host.mjs", "");
    EXPECT_EQ(wasm_host_dir_for_program(program),
              install.path() / "share" / "ombrix" / "wasm-host");
}

TEST_F(WasmEngineTest, EntryFileStaysInThePluginFolder) {
    // The file outside is a working component, so refusing the link to it can only be due to where
    // it lies.
    vault.write("outside.wasm", fixture_bytes("ok"));
    vault.write(".plugins/test.wasm", fixture_bytes("ok"));
    fs::create_symlink(vault.path() / "outside.wasm", vault.path() / ".plugins" / "link.wasm");
    auto engine = WasmPluginEngine::create(options());
    ASSERT_TRUE(engine) << engine.error();
    auto ok = engine->execute(component_manifest(), "", {});
    ASSERT_TRUE(ok) << ok.error();
    for (const char* entry : {"../outside.wasm", "/etc/passwd", "link.wasm"}) {
        auto manifest = component_manifest();
        manifest.entry_script = entry;
        auto refused = engine->execute(manifest, "", {});
        ASSERT_FALSE(refused) << entry;
        EXPECT_TRUE(refused.error().starts_with("读取 Wasm 组件 \"")) << refused.error();
    }
}
}  // namespace wasm_engine_test
