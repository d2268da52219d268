// The file explorer over a vault (the only argument): building the tree's
// flattened rows from cold, one filter keystroke, and a frame of the whole
// window while the rows are cached. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "ombrix/vault/vault.hpp"
#include "ui/app_window.hpp"
#include "file_tree/tree_rows.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

fs::path g_vault;

app::AppEnvironment bench_env() {
    app::AppEnvironment env;
    env.home = fs::temp_directory_path() / "ombrix-bench-file-tree-home";
    fs::create_directories(*env.home);
    env.clock = core::fixed_date_provider({.year = 2025, .month = 1, .day = 1});
    return env;
}

app::TreeRows rows_for(const vault::Vault& v, std::string_view filter) {
    static const std::set<fs::path> kNoFolds;
    return app::build_visible_tree_rows(
        {.root = v.tree(), .collapsed_folders = kNoFolds, .filter = filter});
}

// Median wall time of `runs` calls, in milliseconds.
double median_ms(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_ColdRows(benchmark::State& state) {
    auto v = vault::Vault::open(g_vault);
    if (!v) return state.SkipWithError("vault did not open");
    for (auto _ : state) benchmark::DoNotOptimize(rows_for(*v, "")->size());
}
BENCHMARK(BM_ColdRows)->Unit(benchmark::kMillisecond);

void BM_FilterKeystroke(benchmark::State& state) {
    auto v = vault::Vault::open(g_vault);
    if (!v) return state.SkipWithError("vault did not open");
    for (auto _ : state) benchmark::DoNotOptimize(rows_for(*v, "note 12")->size());
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VAULT [benchmark flags]\n", argv[0]);
        return 2;
    }
    g_vault = argv[1];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    auto v = vault::Vault::open(g_vault);
    if (!v) {
        std::fprintf(stderr, "Failed to open vault: %s\n", v.error().full_message().c_str());
        return 1;
    }
    double cold = median_ms(15, [&] { benchmark::DoNotOptimize(rows_for(*v, "")->size()); });
    double filter =
        median_ms(15, [&] { benchmark::DoNotOptimize(rows_for(*v, "note 12")->size()); });

    ui::App app({.manual_clock = true});
    auto window = app::AppWindow::open(app, g_vault, bench_env());
    if (!window) {
        std::fprintf(stderr, "Failed to open window: %s\n", window.error().full_message().c_str());
        return 1;
    }
    ui::TestWindow tw(app, *window, {1280, 820});
    tw.draw();  // fills the row cache
    double frame = median_ms(50, [&] {
        tw.window().refresh();
        tw.draw();
    });

    std::printf("goal cold_row_build: %.2f ms (target < 30 ms)\n", cold);
    std::printf("goal warm_frame: %.2f ms (target < 2 ms)\n", frame);
    std::printf("goal filter_keystroke: %.2f ms (target < 20 ms)\n", filter);
    benchmark::Shutdown();
    return 0;
}
