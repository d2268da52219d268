/*
 * Runs short scripts through the QuickJS engine and compares the actions or the error text that
 * come back. Most tests go through the fixture's run(), which builds a fresh engine from a
 * manifest and a set of options, and read the outcome with notices(). The scripts run in a
 * separate host process, so some tests replace the host program and others poll from the calling
 * thread while a script is stuck. The rest covers capabilities and approval, the limits on time,
 * memory, stack and output, and the paths a plugin may name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>

#include "ombrix/plugins/quickjs_engine.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace quickjs_engine_test {

using namespace ombrix::plugins;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Other tests rely on these values: the approval callback in FetchNeedsCapabilityAndApproval
// matches the id "js:test", and ReadsTheEntryFileInsideThePluginFolderOnly writes a file called
// test.js. Canvas writing is the one capability granted by default.
PluginManifest script_manifest(std::vector<PluginCapability> capabilities = {
                                   PluginCapability::CanvasWrite}) {
    PluginManifest manifest;
    manifest.id = "js:test";
    manifest.name = "test";
    manifest.entry_script = "test.js";
    manifest.runtime = PluginRuntimeKind::QuickJs;
    manifest.capabilities = std::move(capabilities);
    return manifest;
}

// Each test gets its own temporary vault with the plugin folder inside it, so files written by one
// test are not seen by the next.
class QuickJsEngineTest : public ::testing::Test {
protected:
    ombrix::testing::TempFolder vault;
    PluginEngineOptions options() const {
        return {.plugin_folder = vault.path() / ".plugins", .vault_root = vault.path()};
    }
    // The engine lives for this one call, so nothing carries over between runs. The options are
    // taken by value, which lets a test change its own copy and run again.
    PluginRunResult run(const std::string& source, const PluginManifest& manifest,
                        PluginEngineOptions engine_options, std::string_view input = "") {
        QuickJsPluginEngine engine(std::move(engine_options));
        return engine.execute_js_source(manifest, source, input, PluginContext{});
    }
    PluginRunResult run(const std::string& source,
                        const PluginManifest& manifest = script_manifest()) {
        return run(source, manifest, options());
    }
};

// Keeps the order of the notices and drops the other kinds of action. A test that must rule out
// extra actions also checks the size of the list.
std::vector<std::string> notices(const PluginActions& actions) {
    std::vector<std::string> out;
    for (const auto& action : actions) {
        if (const auto* notify = std::get_if<Notify>(&action)) out.push_back(notify->text);
    }
    return out;
}

}  // namespace

// Each row gives a script and either the notices it must leave or the start of its error. The two
// error prefixes for exceptions tell a failure while the script loads from one inside run(), and a
// third marks a result that is not a list of actions.
TEST_F(QuickJsEngineTest, ScriptTable) {
    struct Case {
        const char* name;
        const char* source;
        bool ok;
        std::vector<std::string> notices;  // on success
        const char* error_prefix;          // on failure
    };
    // Actions queued by host calls come before the ones run() returns: with the input "in", the
    // array row gives "first" and then "second in". Blank text and undefined count as no actions,
    // while a lone object, a number, true or the promise of an async function is an error. When
    // run() throws, the notice queued before it is lost with the run.
    const Case cases[] = {
        {"no run, top-level notice", "host_notify('top');", true, {"top"}, ""},
        {"run returns blank text",
         "host_notify('a'); function run() { return '  \\n'; }",
         true,
         {"a"},
         ""},
        {"run returns an array after host actions",
         "function run(i) { host_notify('first'); return [{Notify: 'second ' + i}]; }",
         true,
         {"first", "second in"},
         ""},
        {"run returns a json text",
         "function run() { return '[{\"Notify\": \"t\"}]'; }",
         true,
         {"t"},
         ""},
        {"run returns undefined", "function run() {}", true, {}, ""},
        {"run returns one object",
         "function run() { return {Notify: 'x'}; }",
         false,
         {},
         "解析 QuickJS 返回 Action JSON 失败: "},
        {"run returns a number",
         "function run() { return 3; }",
         false,
         {},
         "解析 QuickJS 返回 Action JSON 失败: "},
        {"run returns true",
         "function run() { return true; }",
         false,
         {},
         "解析 QuickJS 返回 Action JSON 失败: "},
        {"async run",
         "async function run() { return []; }",
         false,
         {},
         "解析 QuickJS 返回 Action JSON 失败: "},
        {"run throws",
         "host_notify('dropped'); function run() { throw new Error('boom'); }",
         false,
         {},
         "QuickJS run() 调用失败: Exception"},
        {"top level throws", "throw 1;", false, {}, "QuickJS 脚本执行失败: Exception"},
        {"syntax error", "function (", false, {}, "QuickJS 脚本执行失败: Exception"},
        {"notify with a number",
         "function run() { host_notify(3); }",
         false,
         {},
         "QuickJS run() 调用失败: Exception"},
        {"notify without argument caught",
         "function run() { try { host_notify(); } catch (e) { host_notify('caught'); } }",
         true,
         {"caught"},
         ""},
        {"input and context",
         "function run(i, c) { host_notify(i + ':' + c.existing_node_count + ':' + "
         "typeof __plugin_context_json); }",
         true,
         {"in:0:string"},
         ""},
        {"no std, os or require",
         "host_notify([typeof std, typeof os, typeof require, typeof scriptArgs].join());",
         true,
         {"undefined,undefined,undefined,undefined"},
         ""},
        {"strict mode", "undeclared = 1;", false, {}, "QuickJS 脚本执行失败: Exception"},
        {"huge allocation",
         "const a = new Array(1 << 28).fill(1.5); host_notify('x');",
         false,
         {},
         "QuickJS 脚本执行失败: Exception"},
        {"huge string",
         "let s = 'x'; for (;;) s = s + s;",
         false,
         {},
         "QuickJS 脚本执行失败: Exception"},
        {"deep recursion",
         "function f(n) { return f(n + 1) + 1; } function run() { f(0); }",
         false,
         {},
         "QuickJS run() 调用失败: Exception"},
    };
    for (const auto& c : cases) {
        auto result = run(c.source, script_manifest(), options(), "in");
        // This must stop the test on a mismatch, because the branch below picks its checks by the
        // actual result and not by the expected one.
        ASSERT_EQ(result.has_value(), c.ok) << c.name << ": " << (result ? "" : result.error());
        if (result) {
            EXPECT_EQ(notices(*result), c.notices) << c.name;
        } else {
            EXPECT_TRUE(result.error().starts_with(c.error_prefix))
                << c.name << ": " << result.error();
        }
    }
}

// The script joins the answers of four host calls into one notice, so a refused call shows up as
// false and does not end the script.
TEST_F(QuickJsEngineTest, CanvasFunctionsNeedTheirCapabilities) {
    const std::string source = R"(
        host_notify([
            host_add_node('{"type": "text", "text": "n"}'),
            host_add_node('not json'),
            host_add_edge('{"fromNode": "a", "toNode": "b"}'),
            host_import_asset_pack('pack', '{}'),
        ].join());)";
    auto without = run(source, script_manifest({}));
    ASSERT_TRUE(without) << without.error();
    EXPECT_EQ(notices(*without), std::vector<std::string>{"false,false,false,false"});
    // The single action is the notice itself: refused calls queued nothing.
    EXPECT_EQ(without->size(), 1u);

    auto with =
        run(source,
            script_manifest({PluginCapability::CanvasWrite, PluginCapability::AssetLibraryImport}));
    ASSERT_TRUE(with) << with.error();
    // Three accepted calls and the notice make four actions, in call order. The text that is not
    // JSON answered false and left no entry, which is why the edge is at index 1. The edge is
    // accepted although no nodes "a" and "b" were added.
    ASSERT_EQ(with->size(), 4u);
    EXPECT_EQ(std::get<AddNodes>((*with)[0]).nodes.at(0).text, "n");
    EXPECT_EQ(std::get<AddEdges>((*with)[1]).edges.at(0).to_node, "b");
    EXPECT_EQ(std::get<ImportAssetPack>((*with)[2]).pack_name, "pack");
    EXPECT_EQ(notices(*with), std::vector<std::string>{"true,false,true,true"});
}

// The script swallows every exception it can and loops again, so the stop at the deadline must not
// be something a catch block can hold up.
TEST_F(QuickJsEngineTest, InfiniteLoopStopsAtTheDeadlineEvenWhenCaught) {
    auto engine_options = options();
    engine_options.quickjs.deadline = 200ms;
    const auto started = std::chrono::steady_clock::now();
    auto result = run("function run() { for (;;) { try { for (;;) {} } catch (e) {} } }",
                      script_manifest(), engine_options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "QuickJS run() 调用失败: Exception (超时 0.2 s / timed out after 0.2 s)");
    // The bound is loose on purpose: it shows that the run ended, and the exact error above shows
    // that the 0.2 s deadline was the cause.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    // The same stop has to work while the script is still loading, before run() exists, and there
    // it carries the other prefix.
    auto top_level = run("try { for (;;) {} } catch (e) {}", script_manifest(), engine_options);
    ASSERT_FALSE(top_level);
    EXPECT_EQ(top_level.error(),
              "QuickJS 脚本执行失败: Exception (超时 0.2 s / timed out after 0.2 s)");
}

// Built-ins that never look at the deadline themselves: the host process is
// killed instead, and the caller's thread is free the whole time.
TEST_F(QuickJsEngineTest, RunawayBuiltinsStopAtTheDeadlineOffTheCallersThread) {
    auto engine_options = options();
    engine_options.quickjs.deadline = 300ms;
    struct Case {
        const char* name;
        const char* source;
        const char* error;
    };
    // Each row spends its time inside one built-in call. The expression can split 30 letters into
    // groups in 2^29 ways before it gives up at the "!", indexOf walks a claimed length of 1e12,
    // and join covers 2^32 - 1 empty places.
    const Case cases[] = {
        {"backtracking regular expression", "/(a+)+$/.test('a'.repeat(30) + '!');",
         "QuickJS 脚本执行失败: Exception (超时 0.3 s / timed out after 0.3 s)"},
        {"huge array-like object",
         "function run() { Array.prototype.indexOf.call({length: 1e12}, 1); }",
         "QuickJS run() 调用失败: Exception (超时 0.3 s / timed out after 0.3 s)"},
        {"join of a huge sparse array", "new Array(2 ** 32 - 1).join('');",
         "QuickJS 脚本执行失败: Exception (超时 0.3 s / timed out after 0.3 s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The launch policy matters: a deferred task would never report ready, and the loop below
        // would not end. Capturing by reference is fine because get() is called before the row and
        // the options go away.
        auto running = std::async(std::launch::async,
                                  [&] { return run(c.source, script_manifest(), engine_options); });
        // The calling thread keeps turning while the script runs.
        size_t frames = 0;
        while (running.wait_for(10ms) != std::future_status::ready) ++frames;
        // With waits of 10 ms against a deadline of 300 ms, about 30 turns are expected; one is
        // enough to show that the caller was not blocked.
        EXPECT_GT(frames, 0u);
        auto result = running.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
}

// Small limits make the scripts hit them quickly, and the messages must give the configured
// numbers: 16 << 20 bytes reads as 16 MiB and 256 << 10 bytes as 256 KiB.
TEST_F(QuickJsEngineTest, LimitErrorsSayWhichLimit) {
    auto engine_options = options();
    engine_options.quickjs.memory_bytes = 16u << 20;
    engine_options.quickjs.stack_bytes = 256u << 10;
    struct Case {
        const char* name;
        const char* source;
        const char* error;
    };
    // The heap row keeps every array of 65,536 numbers. At 8 bytes or more each, one array takes
    // at least 512 KiB, so 32 of them fill the 16 MiB. In the last row the escape, the bell,
    // U+009B and the delete character vanish while the printable characters around them stay,
    // which leaves "[31mred2J done".
    const Case cases[] = {
        {"heap", "const a = []; for (;;) a.push(new Array(1 << 16).fill(1.5));",
         "QuickJS 脚本执行失败: Exception (内存超过 16 MiB 上限 / out of memory, limit 16 MiB)"},
        {"stack", "function f(n) { return f(n + 1) + 1; } function run() { f(0); }",
         "QuickJS run() 调用失败: Exception (调用栈超过 256 KiB 上限 / stack overflow, limit "
         "256 KiB)"},
        // Errors no limit caused keep their own text.
        {"a plain exception", "function run() { throw new Error('x'); }",
         "QuickJS run() 调用失败: Exception: Error: x"},
        {"a thrown value", "throw 42;", "QuickJS 脚本执行失败: Exception: 42"},
        {"a type error", "function run() { null.f(); }",
         "QuickJS run() 调用失败: Exception: TypeError: cannot read property 'f' of null"},
        // Control characters (a terminal escape, a bell) never reach the text.
        {"an exception holding control characters",
         "function run() { throw new Error('\\u001b[31mred\\u0007\\u009b2J\\u007f done'); }",
         "QuickJS run() 调用失败: Exception: Error: [31mred2J done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run(c.source, script_manifest(), engine_options);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST_F(QuickJsEngineTest, AHostThatCannotStartOrDiesSaysSo) {
    auto engine_options = options();
    engine_options.script_host = vault.path() / "missing-host";
    auto missing = run("host_notify('x');", script_manifest(), engine_options);
    ASSERT_FALSE(missing);
    // Only the prefix is compared, since the reason after it comes from the failed start.
    EXPECT_TRUE(missing.error().starts_with("QuickJS 初始化失败: ")) << missing.error();

    // Hosts that end without answering: the end is told, and one its CPU
    // limit ended says which limit (ceil(0.3 s) + 2 s).
    engine_options.quickjs.deadline = 300ms;
    struct Case {
        const char* host;
        const char* error;
    };
    // An exit status of 0 is still an error here, because the host ended without sending a result.
    // The second host sends itself SIGXCPU, the signal Linux uses for a spent CPU limit, so the
    // test need not burn 3 s of processor time.
    const Case cases[] = {
        {"#!/bin/sh\nexit 0\n",
         "QuickJS 脚本执行失败: Exception (脚本进程异常结束: exit status 0 / script "
         "process ended: exit status 0)"},
        {"#!/bin/sh\nkill -s XCPU $$\n",
         "QuickJS 脚本执行失败: Exception (CPU 时间超过 3 s 上限，脚本进程已结束 / CPU time "
         "limit of 3 s reached, script process ended)"},
    };
    for (const Case& c : cases) {
        const fs::path host = vault.write("host.sh", c.host);
        // The kernel runs a script file only with its execute bit set, so the bit is added before
        // the engine starts the host.
        fs::permissions(host, fs::perms::owner_exec, fs::perm_options::add);
        engine_options.script_host = host;
        auto ended = run("host_notify('x');", script_manifest(), engine_options);
        ASSERT_FALSE(ended);
        EXPECT_EQ(ended.error(), c.error);
    }
}

// The host's start and set-up are not the script's time: a host that takes
// longer to start than the whole deadline (as on a busy machine) still runs
// a quick script.
TEST_F(QuickJsEngineTest, AHostsSlowStartIsNotScriptTime) {
    std::error_code ec;
    // The real host program is expected in the same folder as the running test program, which
    // Linux names through /proc/self/exe.
    const fs::path host =
        fs::read_symlink("/proc/self/exe", ec).parent_path() / "ombrix-script-host";
    ASSERT_TRUE(fs::exists(host)) << host;
    // The wrapper sleeps for 0.6 s and then uses exec, so the real host takes over the same
    // process along with its open input and output.
    const fs::path slow_host =
        vault.write("slow-host", "#!/bin/sh\n/bin/sleep 0.6\nexec '" + host.string() + "'\n");
    fs::permissions(slow_host, fs::perms::owner_exec, fs::perm_options::add);
    auto engine_options = options();
    // The deadline is a sixth of the wrapper's sleep: if starting the host counted, this run would
    // time out before the script began.
    engine_options.quickjs.deadline = 100ms;
    engine_options.script_host = slow_host;
    auto result =
        run("function run() { host_notify('on time'); }", script_manifest(), engine_options);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(notices(*result), std::vector<std::string>{"on time"});
}

// Walks one script through the gates in order: capability not declared, declared but not approved,
// approved, and approved with a failing fetch. The run succeeds each time, because a refusal or
// failure reaches the script as a string that starts with "ERR: ".
TEST_F(QuickJsEngineTest, FetchNeedsCapabilityAndApproval) {
    const std::string source = "function run() { host_notify(host_fetch_text('https://x/')); }";
    auto engine_options = options();
    engine_options.host.fetch_text =
        [](std::string_view url) -> std::expected<std::string, std::string> {
        return "body of " + std::string(url);
    };
    const auto fetching = script_manifest({PluginCapability::NetworkFetch});

    auto undeclared = run(source, script_manifest({}), engine_options);
    ASSERT_TRUE(undeclared);
    EXPECT_EQ(notices(*undeclared), std::vector<std::string>{"ERR: 插件未声明 networkFetch 权限"});

    // Declared but not approved is its own answer, naming where to approve.
    auto unapproved = run(source, fetching, engine_options);
    ASSERT_TRUE(unapproved);
    EXPECT_EQ(notices(*unapproved),
              std::vector<std::string>{
                  "ERR: 插件的 networkFetch 权限尚未获得批准 (可在插件市场的本地插件列表中授权)"});

    // Approval is asked for by plugin id. Comparing it here proves that the engine passes the id
    // from the manifest.
    engine_options.host.network_approved = [](std::string_view id) { return id == "js:test"; };
    auto approved = run(source, fetching, engine_options);
    ASSERT_TRUE(approved);
    EXPECT_EQ(notices(*approved), std::vector<std::string>{"body of https://x/"});

    // An error from the fetch function gets the same "ERR: " prefix as a refusal, with its own
    // text after it.
    engine_options.host.fetch_text =
        [](std::string_view) -> std::expected<std::string, std::string> {
        return std::unexpected("仅支持 http:// 或 https:// 协议");
    };
    auto failed = run(source, fetching, engine_options);
    ASSERT_TRUE(failed);
    EXPECT_EQ(notices(*failed), std::vector<std::string>{"ERR: 仅支持 http:// 或 https:// 协议"});
}

TEST_F(QuickJsEngineTest, FetchTimeDoesNotCountAgainstTheDeadline) {
    auto engine_options = options();
    engine_options.quickjs.deadline = 200ms;
    engine_options.host.network_approved = [](std::string_view) { return true; };
    engine_options.host.fetch_text =
        [](std::string_view) -> std::expected<std::string, std::string> {
        // Three fetches of 150 ms add up to 450 ms, over twice the deadline of 200 ms, though each
        // one alone would fit. A clock that merely restarted for each call would pass too, so the
        // test speaks for the total and not for the method.
        std::this_thread::sleep_for(150ms);
        return "ok";
    };
    // Three slow fetches take longer than the deadline; the script itself
    // takes almost nothing.
    auto result =
        run("function run() { let s = ''; for (let i = 0; i < 3; i++) s += "
            "host_fetch_text('https://a/'); "
            "for (let i = 0; i < 10000; i++) {} host_notify(s); }",
            script_manifest({PluginCapability::NetworkFetch}), engine_options);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(notices(*result), std::vector<std::string>{"okokok"});
}

// A script that calls host functions in a loop ends within its deadline
// (plus a second) whatever the calls cost the program: their handling is
// the run's time, and output past the limits ends the run unread. The
// caller's loop keeps turning meanwhile.
TEST_F(QuickJsEngineTest, HostCallLoopsEndWithinTheDeadline) {
    const auto deadline = 300ms;
    const std::string timed_out =
        "QuickJS 脚本执行失败: Exception (超时 0.3 s / timed out after 0.3 s)";
    const std::string overflow =
        "插件返回的内容超过 16 MiB 上限 / plugin output larger than the 16 MiB limit";
    const std::string overflow_100 = "插件返回的 Action 过多 (上限 100 项, 16 MiB)";
    // A limit of 2^40 entries and bytes cannot be reached in 300 ms, so these rows can end by the
    // deadline alone. The shift needs a size_t of 64 bits.
    ActionLimits unbounded{.max_entries = size_t{1} << 40, .max_bytes = size_t{1} << 40};
    // Sets the entry limit and leaves the byte limit at its default, which is why the expected
    // text still names 16 MiB.
    ActionLimits hundred{.max_entries = 100};
    struct Case {
        const char* name;
        const char* source;
        std::optional<ActionLimits> limits;  // else the defaults
        std::string error;
        std::string or_error = {};  // a second outcome the machine's speed may decide
    };
    // Four of the big nodes, with their JSON around 4 MiB of text each, already exceed 16 MiB; a
    // slow machine may meet the deadline first, so that row accepts both errors. The fetch row is
    // refused on every call, as its manifest lacks the capability, and must still run into the
    // deadline.
    const Case cases[] = {
        {"4 MiB nodes",
         "const big = JSON.stringify({type: 'text', text: 'x'.repeat(4 << 20)});"
         "for (;;) host_add_node(big);",
         std::nullopt, overflow, timed_out},
        {"small nodes", "for (;;) host_add_node('{\"type\": \"text\", \"text\": \"n\"}');", hundred,
         overflow_100},
        {"small nodes, no output limit",
         "for (;;) host_add_node('{\"type\": \"text\", \"text\": \"n\"}');", unbounded, timed_out},
        {"nodes that fail to read, no output limit", "for (;;) host_add_node('not json');",
         unbounded, timed_out},
        {"refused fetches", "for (;;) host_fetch_text('https://x/');", std::nullopt, timed_out},
        {"notices", "for (;;) host_notify('x');", hundred, overflow_100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine_options = options();
        engine_options.quickjs.deadline = deadline;
        if (c.limits) engine_options.actions = *c.limits;
        const auto started = std::chrono::steady_clock::now();
        auto running = std::async(std::launch::async,
                                  [&] { return run(c.source, script_manifest(), engine_options); });
        size_t frames = 0;
        while (running.wait_for(10ms) != std::future_status::ready) ++frames;
        // Taken as soon as the result is ready, so the checks that follow do not count as time of
        // the run.
        const auto took = std::chrono::steady_clock::now() - started;
        auto result = running.get();
        ASSERT_FALSE(result);
        // The second error counts only for rows that name one. Without the test for empty, a run
        // failing with an empty error text would match the empty default and pass.
        if (c.or_error.empty() || result.error() != c.or_error) {
            EXPECT_EQ(result.error(), c.error);
        }
        EXPECT_LT(took, deadline + 1s)
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        // A run that went on to its deadline left the caller's loop turning;
        // one stopped early by its output limit may end before a first turn.
        if (result.error() == timed_out) {
            EXPECT_GT(frames, 0u);
        }
    }
}

// A download larger than a run may return fails the run with the size
// limit it went over, not as too many actions.
TEST_F(QuickJsEngineTest, ALargeDownloadPassedOnNamesTheSizeLimit) {
    auto engine_options = options();
    engine_options.actions.max_bytes = 1u << 20;
    // The long deadline keeps time out of the picture, so that passing on 3 MiB against a limit of
    // 1 MiB is what ends the run.
    engine_options.quickjs.deadline = 60s;
    engine_options.host.network_approved = [](std::string_view) { return true; };
    engine_options.host.fetch_text =
        [](std::string_view) -> std::expected<std::string, std::string> {
        return std::string(3u << 20, 'x');
    };
    auto result = run("function run() { host_notify(host_fetch_text('https://x/')); }",
                      script_manifest({PluginCapability::NetworkFetch}), engine_options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "插件返回的内容超过 1 MiB 上限 / plugin output larger than the 1 MiB limit");
}

// The script makes 1000 calls against a limit of 100. Going over fails the run as a whole and does
// not return a shortened list.
TEST_F(QuickJsEngineTest, TooManyHostActionsFailTheRun) {
    auto engine_options = options();
    engine_options.actions.max_entries = 100;
    auto result =
        run("for (let i = 0; i < 1000; i++) host_notify('x');", script_manifest(), engine_options);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("插件返回的 Action 过多")) << result.error();
}

TEST_F(QuickJsEngineTest, ReadsTheEntryFileInsideThePluginFolderOnly) {
    vault.write(".plugins/test.js", "host_notify('from file');");
    vault.write("outside.js", "host_notify('outside');");
    // The link sits inside the plugin folder but points out of it. Refusing it shows that the
    // target is judged and not just the path as written.
    fs::create_symlink(vault.path() / "outside.js", vault.path() / ".plugins" / "link.js");
    QuickJsPluginEngine engine(options());

    // Unlike the fixture's run(), execute() reads the script from the plugin folder by the
    // manifest's entry name, here .plugins/test.js.
    auto ok = engine.execute(script_manifest(), "", {});
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(notices(*ok), std::vector<std::string>{"from file"});

    // A path that climbs out, an absolute path, a link that leaves the folder, a missing file and
    // an empty name all have to fail as a read error that quotes the entry and gives a reason.
    for (const char* entry : {"../outside.js", "/etc/passwd", "link.js", "missing.js", ""}) {
        auto manifest = script_manifest();
        manifest.entry_script = entry;
        auto refused = engine.execute(manifest, "", {});
        ASSERT_FALSE(refused) << entry;
        EXPECT_TRUE(refused.error().starts_with("读取 QuickJS 插件 \"")) << refused.error();
        EXPECT_NE(refused.error().find(" 失败: "), std::string::npos) << refused.error();
    }
}

// A script may return nodes that refer to files, and one path outside the vault fails the whole
// run. "../x.md" climbs a single level, the smallest step that leaves the root.
TEST_F(QuickJsEngineTest, NodeFilesMustStayInTheVault) {
    for (const char* file : {"../../x.md", "/etc/passwd", "../x.md"}) {
        const std::string source =
            std::string("function run() { return [{AddNodes: [{type: 'file', file: '") + file +
            "'}]}]; }";
        auto result = run(source);
        ASSERT_FALSE(result) << file;
        EXPECT_TRUE(result.error().starts_with("节点文件路径超出仓库范围")) << result.error();
    }
    // The file notes/a.md is never created, so a path inside the vault passes on its location
    // alone.
    auto inside =
        run("function run() { return [{AddNodes: [{type: 'file', file: 'notes/a.md'}]}]; }");
    EXPECT_TRUE(inside) << inside.error();
}
}  // namespace quickjs_engine_test
