// The command palette over a vault (the only argument): filtering the 91
// commands for one query, and one keystroke in the open palette with the
// frame that shows its rows. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "commands/command_filter.hpp"
#include "main/allocator.hpp"
#include "ombrix/ui/test_window.hpp"
#include "window_bench_env.hpp"
#include "ui/app_window.hpp"
#include "ui/palette/palette_ops.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

// What a user types, one keystroke at a time.
constexpr std::array<std::string_view, 8> kTyped{"t",      "to",      "tog",    "togg",
                                                 "toggle", "toggle ", "ctrl+s", ""};

app::AppEnvironment bench_env() {
    return bench::window_bench_env(fs::temp_directory_path() / "ombrix-bench-commands-home",
                                   {.year = 2025, .month = 1, .day = 1});
}

double median_ms(int runs, const std::function<void(int)>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f(i);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_FilterCommands(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        auto rows = app::filter_palette_commands(kTyped[i++ % kTyped.size()], "zh-CN", {});
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_FilterCommands)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The heap set up as the program sets it up before opening a vault.
    app::configure_allocator();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VAULT [benchmark flags]\n", argv[0]);
        return 2;
    }
    const fs::path vault = argv[1];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    ui::App app({.manual_clock = true});
    auto window = bench::open_bench_window(app, vault, bench_env());
    if (!window) return 1;
    ui::TestWindow tw(app, *window, {1280, 820});
    tw.run_until_parked();  // the vault's index lands
    // The program's window keeps no element records; only tests ask for them.
    tw.window().set_record_elements(false);
    window->update(app, [&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
        app::open_command_palette(w, &tw.window(), cx);
    });
    tw.draw();

    // One keystroke: the input's text changes, the palette filters the
    // registry and the window draws the new rows.
    auto keystroke = [&](int i) {
        window->update(app, [&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            w.update_editor(w.command_palette.palette_input, cx.app(),
                            [&](app::MarkdownEditor& e, app::EditorContext& ecx) {
                                e.set_content(kTyped[static_cast<size_t>(i) % kTyped.size()], ecx);
                            });
            w.command_palette.palette_selected = 0;
            cx.notify();
        });
        tw.draw();
    };
    for (int i = 0; i < 16; ++i) keystroke(i);  // warm caches
    const double with_frame = median_ms(200, keystroke);
    // The same frame with nothing changed: what the rest of the window costs.
    const double idle_frame = median_ms(200, [&](int) {
        window->update(app, [&](app::AppWindow&, ui::Context<app::AppWindow>& cx) { cx.notify(); });
        tw.draw();
    });
    const double filter_only = median_ms(200, [](int i) {
        auto rows = app::filter_palette_commands(kTyped[static_cast<size_t>(i) % kTyped.size()],
                                                 "zh-CN", {});
        benchmark::DoNotOptimize(rows.size());
    });

    std::printf("palette filter alone: %.3f ms\n", filter_only);
    std::printf("window frame with the palette open and nothing changed: %.3f ms\n", idle_frame);
    std::printf("goal palette_keystroke: %.3f ms (target < 0.5 ms)\n", with_frame);
    benchmark::Shutdown();
    return 0;
}
