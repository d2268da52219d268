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
#include <fstream>
#include <functional>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "window_bench_env.hpp"
#include "ombrix/vault/snapshots.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

constexpr const char* kBigNote = "Snapshot Subject.md";
constexpr size_t kBigNoteBytes = 1 << 20;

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

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// About 1 MB of lines; `variant` changes every tenth line.
std::string big_note(int variant) {
    std::string text = "# Snapshot Subject\n\n";
    for (int i = 0; text.size() < kBigNoteBytes; ++i) {
        text += fmt::format("Line {} of the long note{} with some words to compare.\n", i,
                            i % 10 == 0 && variant ? " (changed)" : "");
    }
    return text;
}

bool mirror(const fs::path& source, const fs::path& out) {
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out.parent_path(), ec);
    fs::copy(source, out, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
        std::fprintf(stderr, "Failed to mirror %s: %s\n", source.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

ui::TestWindow* g_window = nullptr;

void BM_DialogFrame(benchmark::State& state) {
    for (auto _ : state) {
        g_window->window().refresh();
        g_window->draw();
    }
}
BENCHMARK(BM_DialogFrame)->Unit(benchmark::kMillisecond);

app::AppEnvironment bench_env(const fs::path& home) {
    return bench::window_bench_env(home, {.year = 2026, .month = 3, .day = 1});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VAULT [benchmark flags]\n", argv[0]);
        return 2;
    }
    const fs::path source = argv[1];
    benchmark::Initialize(&argc, argv);

    const fs::path work = fs::temp_directory_path() / "ombrix-bench-vault-dialogs";
    const fs::path vault_dir = work / "vault";
    const fs::path small_dir = work / "small";
    if (!mirror(source, vault_dir)) return 1;
    write_file(vault_dir / kBigNote, big_note(0));
    write_file(small_dir / "Start.md", "# Start\n");

    ui::App app({.manual_clock = true});
    auto window = bench::open_bench_window(app, small_dir, bench_env(work / "home"));
    if (!window) return 1;
    ui::TestWindow tw(app, *window, {1280, 820});
    // The program's window keeps no element records; the checks below draw
    // one recorded frame when they need them.
    tw.window().set_record_elements(false);
    tw.draw();
    tw.run_until_parked();  // the vault's index lands
    auto recorded_frame = [&] {
        tw.window().set_record_elements(true);
        tw.window().refresh();
        tw.draw();
        tw.window().set_record_elements(false);
    };
    g_window = &tw;
    auto update = [&](const std::function<void(app::AppWindow&, ui::Context<app::AppWindow>&)>& f) {
        window->update(app, [&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) { f(w, cx); });
    };
    const app::AppWindow& w = window->read(app);

    // Switching to the large vault, up to its first frame; back to the small
    // one between runs (not timed).
    std::vector<double> switches;
    for (int i = 0; i < 3; ++i) {
        update([&](app::AppWindow& win, auto& cx) { app::switch_vault(win, small_dir, cx); });
        tw.draw();
        auto start = Clock::now();
        update([&](app::AppWindow& win, auto& cx) { app::switch_vault(win, vault_dir, cx); });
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
        update([](app::AppWindow& win, auto& cx) {
            win.stats.stats_modal_open = false;
            win.stats.figures.reset();
            win.graph.index_vault(win.vault);
            win.stats.stats_modal_open = true;
            cx.notify();
        });
        tw.draw();
    });
    recorded_frame();
    if (!w.stats.figures || !tw.find("stats-modal-card")) {
        std::fprintf(stderr, "The statistics dialog did not open\n");
        return 1;
    }
    const size_t notes = w.stats.figures->notes;
    double stats_frame = median_ms(50, [&] {
        tw.window().refresh();
        tw.draw();
    });
    benchmark::RunSpecifiedBenchmarks();
    update([](app::AppWindow& win, auto& cx) {
        win.stats.stats_modal_open = false;
        cx.notify();
    });

    // Snapshot dialog: the 1 MB note against a snapshot that differs.
    const fs::path big = w.vault.root() / kBigNote;
    update([&](app::AppWindow& win, auto& cx) { app::open_note(win, big, cx); });
    if (!vault::create_snapshot(w.vault, big, "bench")) {
        std::fprintf(stderr, "Failed to snapshot the note\n");
        return 1;
    }
    write_file(big, big_note(1));
    update([&](app::AppWindow& win, auto& cx) {
        auto list = vault::list_snapshots(win.vault, big);
        win.snapshots.snapshot_modal_open = true;
        win.snapshots.selected_snapshot = list.front().id;
        cx.notify();
    });
    tw.draw();
    if (!w.snapshots.diff_rows || w.snapshots.diff_rows->empty()) {
        std::fprintf(stderr, "The snapshot dialog shows no comparison\n");
        return 1;
    }
    const size_t rows = w.snapshots.diff_rows->size();
    double snapshot_frame = median_ms(50, [&] {
        tw.window().refresh();
        tw.draw();
    });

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
