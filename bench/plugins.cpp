// Plugin runs as the canvas board starts them: a small JavaScript plugin on
// QuickJS (in the script host process), a runaway regular expression ended
// at its deadline, a WebAssembly component on the Node.js host (warm:
// transpiled already; cold: first use), and the built-in Mermaid converter
// on a 1,000-line chart.
//   plugins [benchmark flags]
// Needs Node.js and the WebAssembly host packages (scripts/setup).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ombrix/core/uuid.hpp"
#include "ombrix/plugins/builtin_components.hpp"
#include "ombrix/plugins/builtin_plugins.hpp"
#include "ombrix/plugins/quickjs_engine.hpp"
#include "ombrix/plugins/wasm_engine.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix::plugins;
using Clock = std::chrono::steady_clock;

// Trims the input and falls back to a fixed title when nothing is left. The node is 180 by 80, so
// taking 90 and 40 from the viewport centre puts its middle there: with kContext's (400, 300) its
// corner lands at (310, 260).
constexpr const char* kHelloScript = R"JS(
function run(input, ctx) {
  const title = input.trim() || "QuickJS 示例节点";
  host_add_node(JSON.stringify({
    id: "qjs-demo-" + Date.now(), type: "text",
    x: ctx.viewport_center[0] - 90, y: ctx.viewport_center[1] - 40,
    width: 180, height: 80, text: title, color: "#a6e3a1"}));
  host_notify("⚡ QuickJS 插件已生成节点：" + title);
}
)JS";

const PluginContext kContext{.viewport_center = {400.0f, 300.0f}, .existing_node_count = 12};

// Set at the start of main, before the benchmarks and goals build their engine options from it.
fs::path g_root;  // scratch folder: plugin folder and caches

// The caller picks the cache folder, and with it whether a WebAssembly run finds earlier work to
// reuse; the plugin folder and vault root are the same for every engine here.
PluginEngineOptions engine_options(const fs::path& cache) {
    PluginEngineOptions options{.plugin_folder = g_root / ".plugins", .vault_root = g_root};
    options.wasm_runtime.cache_dir = cache;
    return options;
}

PluginManifest manifest(PluginRuntimeKind runtime, std::string entry) {
    PluginManifest out;
    out.id = "bench";
    out.entry_script = std::move(entry);
    out.runtime = runtime;
    out.capabilities = {PluginCapability::CanvasWrite};
    return out;
}

// Doubled braces are fmt's escape for single ones, so the line for i = 0 reads N0[步骤 0] -->|下一步|
// N1{判断 1?}. A line's target is the source of the line after it, which makes one chain of `lines`
// + 1 nodes. The header line is not counted in `lines`.
std::string mermaid_chart(size_t lines) {
    std::string out = "flowchart LR\n";
    for (size_t i = 0; i < lines; ++i) {
        out += fmt::format("N{}[步骤 {}] -->|下一步| N{}{{判断 {}?}}\n", i, i, i + 1, i + 1);
    }
    return out;
}

void die(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const size_t index =
        std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())));
    return samples[index];
}

// ---------------------------------------------------------------------------
// Benchmarks

void BM_QuickJsHello(benchmark::State& state) {
    // Built outside the loop, so the figure covers the runs and not the engine's construction.
    QuickJsPluginEngine engine(engine_options(g_root / "cache"));
    const auto m = manifest(PluginRuntimeKind::QuickJs, "hello.js");
    for (auto _ : state) {
        auto result = engine.execute_js_source(m, kHelloScript, "  标题 ", kContext);
        if (!result) die(result.error());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_QuickJsHello)->Unit(benchmark::kMillisecond);

void BM_MermaidThousandLines(benchmark::State& state) {
    const std::string chart = mermaid_chart(1000);
    ombrix::core::UuidGenerator ids(1);
    for (auto _ : state) {
        auto result = builtins::run_mermaid_to_canvas(chart, kContext, ids);
        if (!result) die(result.error());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MermaidThousandLines)->Unit(benchmark::kMillisecond);

void BM_WasmWarmRun(benchmark::State& state) {
    // report_goals names the same cache folder for its warm runs; the cold runs there must keep to
    // other names.
    auto engine = WasmPluginEngine::create(engine_options(g_root / "warm-cache"));
    if (!engine) die(engine.error());
    const auto bytes = *builtin_component("gtd_workflow.wasm");
    const auto m = manifest(PluginRuntimeKind::WasmComponent, "gtd_workflow.wasm");
    // Untimed: this run fills the cache, so the loop below measures warm runs only.
    if (auto first = engine->execute_wasm_bytes(m, bytes, "", kContext); !first) {
        die(first.error());
    }
    for (auto _ : state) {
        auto result = engine->execute_wasm_bytes(m, bytes, "", kContext);
        if (!result) die(result.error());
        benchmark::DoNotOptimize(result);
    }
}
// A fixed count of 10, instead of letting the library repeat the run until it has enough time.
BENCHMARK(BM_WasmWarmRun)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---------------------------------------------------------------------------
// Goals

void report_goals() {
    // QuickJS hello run, p99 over many runs.
    {
        QuickJsPluginEngine engine(engine_options(g_root / "cache"));
        const auto m = manifest(PluginRuntimeKind::QuickJs, "hello.js");
        std::vector<double> samples;
        for (int i = 0; i < 500; ++i) {
            const auto start = Clock::now();
            auto result = engine.execute_js_source(m, kHelloScript, "标题", kContext);
            // The clock is read before the result is checked, so only the run itself is in the
            // sample.
            samples.push_back(ms_since(start));
            if (!result) die(result.error());
        }
        std::printf("goal quickjs_hello_p99: %.2f ms (target < 50 ms)\n",
                    percentile(samples, 0.99));
    }
    // A backtracking regular expression under the default 5 s deadline: the
    // time until the run has ended and said so.
    {
        QuickJsPluginEngine engine(engine_options(g_root / "cache"));
        const auto m = manifest(PluginRuntimeKind::QuickJs, "runaway.js");
        const auto start = Clock::now();
        // The closing '!' keeps $ from matching after the letters, so the expression fails only
        // once it has tried the ways to split them into groups: 2^29, about 537 million, for the
        // whole run of 30. That is far more than fits in the deadline.
        auto result =
            engine.execute_js_source(m, "/(a+)+$/.test('a'.repeat(30) + '!');", "", kContext);
        const double took = ms_since(start);
        // Success is the failure here: a result means that the script ran to its end, and then no
        // goal line may be printed.
        if (result) die("the runaway script was not stopped");
        std::printf("goal runaway_regex_stop: %.0f ms (target < 5500 ms)\n", took);
    }
    // Read once and shared by the warm and cold blocks below, so both run the same component.
    const auto bytes = *builtin_component("gtd_workflow.wasm");
    const auto m = manifest(PluginRuntimeKind::WasmComponent, "gtd_workflow.wasm");
    // Warm WebAssembly run: median of 20 runs after the first.
    {
        auto engine = WasmPluginEngine::create(engine_options(g_root / "warm-cache"));
        if (!engine) die(engine.error());
        // Warms the cache again even though BM_WasmWarmRun uses the same folder: a benchmark
        // filter on the command line may have left that one out.
        if (auto first = engine->execute_wasm_bytes(m, bytes, "", kContext); !first) {
            die(first.error());
        }
        std::vector<double> samples;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            auto result = engine->execute_wasm_bytes(m, bytes, "", kContext);
            samples.push_back(ms_since(start));
            if (!result) die(result.error());
        }
        std::printf("goal wasm_warm_run: %.1f ms (target < 200 ms)\n", percentile(samples, 0.5));
    }
    // Cold WebAssembly run: a new cache each time, median of 5.
    {
        std::vector<double> samples;
        for (int i = 0; i < 5; ++i) {
            // A folder name per round keeps a run from finding what the round before it cached.
            // Creating the engine stays outside the timed span, as in the warm block.
            auto engine =
                WasmPluginEngine::create(engine_options(g_root / fmt::format("cold-cache-{}", i)));
            if (!engine) die(engine.error());
            const auto start = Clock::now();
            auto result = engine->execute_wasm_bytes(m, bytes, "", kContext);
            samples.push_back(ms_since(start));
            if (!result) die(result.error());
        }
        std::printf("goal wasm_cold_run: %.1f ms (target < 1000 ms)\n", percentile(samples, 0.5));
    }
    // 1,000-line Mermaid chart: median of 50.
    {
        const std::string chart = mermaid_chart(1000);
        ombrix::core::UuidGenerator ids(1);
        std::vector<double> samples;
        for (int i = 0; i < 50; ++i) {
            // The inner braces end the result's life before the clock is read, so freeing the
            // converted nodes counts towards the time, unlike in the samples above.
            const auto start = Clock::now();
            {
                auto result = builtins::run_mermaid_to_canvas(chart, kContext, ids);
                if (!result) die(result.error());
            }
            samples.push_back(ms_since(start));
        }
        std::printf("goal mermaid_1000_lines: %.2f ms (target < 10 ms)\n",
                    percentile(samples, 0.5));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The process id keeps two runs at the same time out of each other's caches, which would
    // otherwise turn cold runs warm.
    g_root = fs::temp_directory_path() / fmt::format("ombrix-bench-plugins-{}", ::getpid());
    fs::create_directories(g_root / ".plugins");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs whatever benchmark filter was given, and needs g_root, so it comes before the folder is
    // removed.
    report_goals();
    std::error_code ec;
    // With an error code the removal reports failure instead of throwing, so leftovers don't
    // change the exit status.
    fs::remove_all(g_root, ec);
    return 0;
}
