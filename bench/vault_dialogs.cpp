// The vault-wide dialogs over a vault (the only argument): opening the
// statistics dialog (re-indexing the link graph, computing its figures and
// drawing the first frame) and redrawing it; redrawing the snapshot dialog
// comparing a 1 MB note with a snapshot; switching the window from a small
// vault to this one up to its first frame. The vault is mirrored with hard
// links into a temporary folder, where the 1 MB note is added; the vault
// itself is not touched. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ombrix/vault/snapshots.hpp"
#include "ui/dialogs/snapshots/snapshots_state.hpp"
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

constexpr const char* kBigNote = "Snapshot Subject.md";
constexpr size_t kBigNoteBytes = 1 << 20;

using bench::median_ms;
using bench::write_file;

// About 1 MB of lines; `variant` changes every tenth line.
std::string big_note(int variant) {
    std::string text = "# Snapshot Subject\n\n";
    for (int i = 0; text.size() < kBigNoteBytes; ++i) {
        text += fmt::format("Line {} of the long note{} with some words to compare.\n", i,
                            i % 10 == 0 && variant ? " (changed)" : "");
    }
    return text;
}

bench::BenchWindow* g_window = nullptr;

void BM_DialogFrame(benchmark::State& state) {
    for (auto _ : state) {
        g_window->frame();
    }
}
BENCHMARK(BM_DialogFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto source = bench::vault_argument(argc, argv);
    if (!source) return 2;
    benchmark::Initialize(&argc, argv);

    const fs::path work = fs::temp_directory_path() / "ombrix-bench-vault-dialogs";
    const fs::path vault_dir = work / "vault";
    const fs::path small_dir = work / "small";
    if (!bench::mirror_vault(*source, vault_dir)) return 1;
    write_file(vault_dir / kBigNote, big_note(0));
    write_file(small_dir / "Start.md", "# Start\n");

    // The program's window keeps no element records; the checks below draw
    // one recorded frame when they need them.
    auto window =
        bench::BenchWindow::open(small_dir, {.home = work / "home", .record_elements = false});
    if (!window) return 1;
    ui::TestWindow& tw = window->tw();
    g_window = window.get();
    const app::AppWindow& w = window->state();

    // Switching to the large vault, up to its first frame; back to the small
    // one between runs (not timed).
    std::vector<double> switches;
    for (int i = 0; i < 3; ++i) {
        window->update(
            [&](app::AppWindow& win, auto& cx) { app::switch_vault(win, small_dir, cx); });
        tw.draw();
        auto start = Clock::now();
        window->update(
            [&](app::AppWindow& win, auto& cx) { app::switch_vault(win, vault_dir, cx); });
        tw.draw();
        switches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(switches.begin(), switches.end());
    const double switch_ms = switches[switches.size() / 2];
    if (!fs::equivalent(w.vault.root(), vault_dir)) {
        std::fprintf(stderr, "The switch did not open the vault\n");
        return 1;
    }

    // Statistics: what the command does (re-index, open) up to the first frame.
    double stats_open = median_ms(5, [&] {
        window->update([](app::AppWindow& win, auto& cx) {
            win.stats->stats_modal_open = false;
            win.stats->figures.reset();
            win.graph.index_vault(win.vault);
            win.stats->stats_modal_open = true;
            cx.notify();
        });
        tw.draw();
    });
    window->recorded_frame();
    if (!w.stats->figures || !tw.find("stats-modal-card")) {
        std::fprintf(stderr, "The statistics dialog did not open\n");
        return 1;
    }
    const size_t notes = w.stats->figures->notes;
    double stats_frame = window->frame_ms(50);
    benchmark::RunSpecifiedBenchmarks();
    window->update([](app::AppWindow& win, auto& cx) {
        win.stats->stats_modal_open = false;
        cx.notify();
    });

    // Snapshot dialog: the 1 MB note against a snapshot that differs.
    const fs::path big = w.vault.root() / kBigNote;
    window->update([&](app::AppWindow& win, auto& cx) { app::open_note(win, big, cx); });
    if (!vault::create_snapshot(w.vault, big, "bench")) {
        std::fprintf(stderr, "Failed to snapshot the note\n");
        return 1;
    }
    write_file(big, big_note(1));
    window->update([&](app::AppWindow& win, auto& cx) {
        auto list = vault::list_snapshots(win.vault, big);
        win.snapshots->snapshot_modal_open = true;
        win.snapshots->selected_snapshot = list.front().id;
        cx.notify();
    });
    tw.draw();
    if (!w.snapshots->diff_rows || w.snapshots->diff_rows->empty()) {
        std::fprintf(stderr, "The snapshot dialog shows no comparison\n");
        return 1;
    }
    const size_t rows = w.snapshots->diff_rows->size();
    double snapshot_frame = window->frame_ms(50);

    std::printf("Vault of %zu notes; a 1 MB note compared in %zu rows\n", notes, rows);
    std::printf("goal stats_dialog_open: %.2f ms (target < 300 ms)\n", stats_open);
    std::printf("goal stats_dialog_redraw: %.2f ms (target < 4 ms)\n", stats_frame);
    std::printf("goal snapshot_diff_redraw: %.2f ms (target < 4 ms)\n", snapshot_frame);
    std::printf("goal vault_switch_first_frame: %.2f ms (target < 1000 ms)\n", switch_ms);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
