// The terminal drawer in the program's window over a vault (the only
// argument): every frame while `yes` floods the log through the runner
// (the frame hands the runner's output to the log, then draws), with the
// memory the flood holds; and scrolling a log of 100,000 lines, of which
// only the rows in view are built. Frames are drawn in an offscreen window
// at the pace of a 60 Hz display. The window opens a mirror of the vault
// in a scratch folder of its own (with the home folder), removed at the
// end: the vault given is never written.
//   terminal_drawer VAULT [benchmark flags]

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ombrix/ui/ui.hpp"
#include "ui/operations.hpp"
#include "ui/terminal/terminal_ops.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using Clock = std::chrono::steady_clock;

struct Figures {
    double idle_frame_median_ms = 0;  // the same window with the drawer open, no command
    double stream_frame_max_ms = 0;
    double stream_frame_median_ms = 0;
    double stream_frame_p99_ms = 0;
    size_t stream_frames = 0;
    size_t log_lines_max = 0;
    double rss_growth_mib = 0;
    double scroll_frame_median_ms = 0;
    double scroll_frame_max_ms = 0;
};

fs::path g_vault;
fs::path g_home;
Figures g_figures;

// Resident memory now, in KiB (VmRSS of /proc/self/status).
long resident_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The value at `fraction` of the sorted values (0.5: the median).
double percentile(std::vector<double> v, double fraction) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(fraction * static_cast<double>(v.size())))];
}

double median(std::vector<double> v) {
    return percentile(std::move(v), 0.5);
}

std::unique_ptr<bench::BenchWindow> open_window() {
    auto window = bench::BenchWindow::open(g_vault, {.home = g_home, .record_elements = false});
    if (!window) return nullptr;
    window->update([](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
        w.env.terminal_shell = "/bin/sh";
        app::toggle_terminal(w, cx);
    });
    window->frame();
    return window;
}

// One displayed frame: the frame's turn of the clock (the feed hands the
// runner's output to the log), then the one drawing. The clock is turned on
// the app itself: the test window's own turn would draw at once, and the
// frame would be drawn twice.
double timed_frame(bench::BenchWindow& window) {
    auto start = Clock::now();
    window.app().advance_clock(app::kTerminalFeedPeriod);
    window.frame();
    return ms_since(start);
}

void measure_stream(int frames) {
    auto window = open_window();
    if (!window) return;
    std::vector<double> idle;
    for (int i = 0; i < 60; ++i) idle.push_back(timed_frame(*window));
    g_figures.idle_frame_median_ms = median(idle);
    const long before = resident_kib();
    long peak = before;
    window->update([](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
        app::run_terminal_command(w, "yes", cx);
    });
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        // The display's pace: the runner goes on reading between frames.
        std::this_thread::sleep_for(app::kTerminalFeedPeriod);
        times.push_back(timed_frame(*window));
        g_figures.log_lines_max =
            std::max(g_figures.log_lines_max, window->state().terminal->session.lines.size());
        peak = std::max(peak, resident_kib());
    }
    window->update([](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
        app::stop_terminal_command(w, cx);
    });
    for (int i = 0; i < 500 && !window->state().terminal->feed.is_cancelled(); ++i) {
        (void)window->state().terminal->runner->queue().wait_for_message(
            std::chrono::milliseconds(20));
        timed_frame(*window);
    }
    g_figures.stream_frames = times.size();
    g_figures.stream_frame_max_ms = *std::max_element(times.begin(), times.end());
    g_figures.stream_frame_median_ms = median(times);
    g_figures.stream_frame_p99_ms = percentile(times, 0.99);
    g_figures.rss_growth_mib = static_cast<double>(peak - before) / 1024.0;
}

void measure_scroll(int frames) {
    auto window = open_window();
    if (!window) return;
    window->update([](app::AppWindow& w, ui::Context<app::AppWindow>&) {
        auto& s = w.terminal->session;
        for (int i = 0; i < 100'000; ++i) {
            s.lines.push_back({{{fmt::format("{:6} ", i), 0x6c7086, false},
                                {"2024-05-01 12:00:00 INFO compiling src/module/file.cpp with -O2",
                                 std::nullopt, i % 7 == 0}},
                               terminal::TerminalLineKind::Stdout});
        }
        ++s.revision;
    });
    window->frame();  // the rows are cut once
    std::vector<double> times;
    const ui::Point at = {640, 820 - 120};
    for (int i = 0; i < frames; ++i) {
        auto start = Clock::now();
        // Down a page at a time, back up every 50 frames.
        float dy = (i / 50) % 2 == 0 ? 160.0f : -160.0f;
        window->tw().scroll_at(at, ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, {0, dy}});
        window->frame();
        times.push_back(ms_since(start));
    }
    g_figures.scroll_frame_median_ms = median(times);
    g_figures.scroll_frame_max_ms = *std::max_element(times.begin(), times.end());
}

void BM_FrameWhileYesStreams(benchmark::State& state) {
    for (auto _ : state) measure_stream(120);
    state.counters["max_ms"] = g_figures.stream_frame_max_ms;
    state.counters["median_ms"] = g_figures.stream_frame_median_ms;
}
BENCHMARK(BM_FrameWhileYesStreams)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollHundredThousandLines(benchmark::State& state) {
    for (auto _ : state) measure_scroll(200);
    state.counters["median_ms"] = g_figures.scroll_frame_median_ms;
    state.counters["max_ms"] = g_figures.scroll_frame_max_ms;
}
BENCHMARK(BM_ScrollHundredThousandLines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto given = bench::take_vault_argument(argc, argv);
    if (!given) return 2;
    auto scratch = std::make_unique<bench::ScratchFolder>("terminal-drawer");
    g_vault = scratch->path / "vault";
    g_home = scratch->path / "home";
    if (!bench::mirror_vault(*given, g_vault)) return 1;
    // The window starts without the vault's state file, and writes its own.
    std::error_code ec;
    fs::remove(g_vault / ".ombrix_state.json", ec);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The flood's full run, for the goal lines.
    measure_stream(600);
    measure_scroll(600);
    scratch.reset();

    std::printf("drawer open, no command: frame median %.3f ms\n", g_figures.idle_frame_median_ms);
    std::printf(
        "yes: %zu frames, median %.3f ms, 99th percentile %.3f ms, max %.3f ms; log at most "
        "%zu lines\n",
        g_figures.stream_frames, g_figures.stream_frame_median_ms, g_figures.stream_frame_p99_ms,
        g_figures.stream_frame_max_ms, g_figures.log_lines_max);
    std::printf("100,000-line log: scroll frame median %.3f ms, max %.3f ms\n",
                g_figures.scroll_frame_median_ms, g_figures.scroll_frame_max_ms);
    std::printf("goal terminal_drawer_frame_while_yes_streams: %.3f ms (target < 8 ms)\n",
                g_figures.stream_frame_max_ms);
    std::printf(
        "goal terminal_drawer_log_lines_while_yes_streams: %zu lines (target < 1501 lines)\n",
        g_figures.log_lines_max);
    std::printf(
        "goal terminal_drawer_memory_growth_while_yes_streams: %.1f MiB (target < 64 MiB)\n",
        g_figures.rss_growth_mib);
    std::printf("goal terminal_drawer_scroll_100k_lines_frame: %.3f ms (target < 4 ms)\n",
                g_figures.scroll_frame_median_ms);
    return 0;
}
