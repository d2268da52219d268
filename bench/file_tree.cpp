// The file explorer over a vault (the only argument): building the tree's
// flattened rows from cold, one filter keystroke, and a frame of the whole
// window while the rows are cached. The move dialog is measured over a
// vault of 3,000 folders that the benchmark writes into the temporary
// folder (sample vaults hold only a few folders). Run with
// QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include <fstream>
#include <string>

#include "ombrix/ui/test_window.hpp"
#include "window_bench_env.hpp"
#include "ombrix/vault/vault.hpp"
#include "ui/app_window.hpp"
#include "file_tree/tree_rows.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

fs::path g_vault;

app::AppEnvironment bench_env() {
    return bench::window_bench_env(fs::temp_directory_path() / "ombrix-bench-file-tree-home",
                                   {.year = 2025, .month = 1, .day = 1});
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

// Median of the times `runs` calls report (each times only its own part).
double median_part_ms(int runs, const std::function<Clock::duration()>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(std::chrono::duration<double, std::milli>(f()).count());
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

// A vault of `count` folders holding one note each, written once.
fs::path folders_vault(int count) {
    fs::path root =
        fs::temp_directory_path() / ("ombrix-bench-move-folders-" + std::to_string(count));
    if (fs::exists(root / "done")) return root;
    fs::remove_all(root);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Folder %04d", i);
        fs::create_directories(root / name);
        std::ofstream(root / name / "Note.md") << "# Note\n";
    }
    std::ofstream(root / "done") << "";
    return root;
}

// Median time of a window frame that opens the move dialog over every
// folder of the vault (the folder list already listed once).
double move_dialog_frame_ms(const fs::path& vault_dir) {
    ui::App app({.manual_clock = true});
    auto window = bench::open_bench_window(app, vault_dir, bench_env());
    if (!window) return -1;
    ui::TestWindow tw(app, *window, {1280, 820});
    tw.run_until_parked();  // the vault's index lands
    auto set_target = [&](std::optional<fs::path> target) {
        window->update(app, [&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            w.move_dialog.move_target = target;
            cx.notify();
        });
    };
    fs::path entry = vault_dir / "Folder 0000" / "Note.md";
    set_target(entry);
    tw.draw();
    if (!tw.find("move-dest-" + (vault_dir / "Folder 0001").string())) {
        std::fprintf(stderr, "The move dialog shows no folder rows\n");
        return -1;
    }
    return median_part_ms(30, [&] {
        set_target(std::nullopt);
        tw.draw();
        auto start = Clock::now();
        set_target(entry);
        tw.draw();
        return Clock::now() - start;
    });
}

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
    auto window = bench::open_bench_window(app, g_vault, bench_env());
    if (!window) return 1;
    ui::TestWindow tw(app, *window, {1280, 820});
    tw.draw();              // fills the row cache
    tw.run_until_parked();  // the vault's index lands
    double frame = median_ms(50, [&] {
        tw.window().refresh();
        tw.draw();
    });

    double move = move_dialog_frame_ms(folders_vault(3000));

    std::printf("goal cold_row_build: %.2f ms (target < 30 ms)\n", cold);
    std::printf("goal warm_frame: %.2f ms (target < 2 ms)\n", frame);
    std::printf("goal filter_keystroke: %.2f ms (target < 20 ms)\n", filter);
    std::printf("goal move_dialog_3000_folders: %.2f ms (target < 4 ms)\n", move);
    benchmark::Shutdown();
    return 0;
}
