// The file explorer over a vault (the only argument): building the tree's
// flattened rows from cold, one filter keystroke, and a frame of the whole
// window while the rows are cached, over a hard-link mirror of the vault in
// a scratch folder of its own (removed at the end). The move dialog is
// measured over a vault of 3,000 folders that the benchmark writes into the
// temporary folder (sample vaults hold only a few folders). Run with
// QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "file_tree/tree_rows.hpp"
#include "ombrix/vault/vault.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "window_bench.hpp"

namespace {

using ombrix::bench::Clock;
using ombrix::bench::median_ms;
using ombrix::bench::median_part_ms;
namespace fs = std::filesystem;
using namespace ombrix;

fs::path g_vault;
fs::path g_home;

bench::BenchWindowOptions window_options() {
    return {.home = g_home, .today = {.year = 2025, .month = 1, .day = 1}};
}

app::TreeRows rows_for(const vault::Vault& v, std::string_view filter) {
    static const std::set<fs::path> kNoFolds;
    return app::build_visible_tree_rows(
        {.root = v.tree(), .collapsed_folders = kNoFolds, .filter = filter});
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
    auto window = bench::BenchWindow::open(vault_dir, window_options());
    if (!window) return -1;
    ui::TestWindow& tw = window->tw();
    auto set_target = [&](std::optional<fs::path> target) {
        window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            w.move_dialog->move_target = target;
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
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    const bench::ScratchFolder scratch("file-tree");
    g_vault = scratch.path / "vault";
    g_home = scratch.path / "home";
    if (!bench::mirror_vault(fs::canonical(*given), g_vault)) return 1;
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

    // Opening draws a first frame, which fills the row cache.
    auto window = bench::BenchWindow::open(g_vault, window_options());
    if (!window) return 1;
    double frame = window->frame_ms(50);

    double move = move_dialog_frame_ms(folders_vault(3000));

    std::printf("goal cold_row_build: %.2f ms (target < 30 ms)\n", cold);
    std::printf("goal warm_frame: %.2f ms (target < 2 ms)\n", frame);
    std::printf("goal filter_keystroke: %.2f ms (target < 20 ms)\n", filter);
    std::printf("goal move_dialog_3000_folders: %.2f ms (target < 4 ms)\n", move);
    benchmark::Shutdown();
    return 0;
}
