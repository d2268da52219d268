// Exports of the open note, in the window over a vault (the only argument):
//   html_export_1mb         — a 1 MB note exported as an HTML page: the
//                             parse of the editor's text, the page and the
//                             atomic write into "_exports"
//   pdf_export_2000_lines   — a 2,000-line note exported as PDF: from the
//                             command until the file is written and the
//                             success toast shows; the page is made on the
//                             background pool
//   frame_during_pdf_export — the window's mean frame time while that
//                             export runs, frames drawn at 60 per second
// The PDF converter's one-time font set-up is done by an untimed export
// first.
// The window works on a hard-link mirror of the vault in a scratch folder of
// its own, with the benchmark's notes added in "_bench_exports"; the
// scratch folder, exports included, is removed at the end.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ui/feedback/feedback_state.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using Clock = std::chrono::steady_clock;

fs::path g_vault;
fs::path g_dir;
fs::path g_home;

using bench::write_file;

// Mixed Markdown with CJK text, links and code, until `lines` lines or
// `bytes` bytes.
std::string make_note(size_t lines, size_t bytes) {
    return bench::mixed_note(lines, bytes, "with [[Links]], **bold** and `code`.");
}

// A window without element records over the vault, the clock at the first
// of January 2025, on `note`.
std::unique_ptr<bench::BenchWindow> open_window(const fs::path& note) {
    auto win = bench::BenchWindow::open(
        g_vault,
        {.home = g_home, .today = {.year = 2025, .month = 1, .day = 1}, .record_elements = false});
    if (win) win->open_note(note);
    return win;
}

// The message of the newest toast.
std::string last_toast(bench::BenchWindow& win) {
    std::string message;
    win.update([&](app::AppWindow& w, auto&) {
        if (!w.feedback->toasts.empty()) message = w.feedback->toasts.back().message;
    });
    return message;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double g_html_ms = 0, g_pdf_ms = 0, g_frame_ms = 0, g_worst_frame_ms = 0, g_idle_frame_ms = 0;

void BM_HtmlExport1MB(benchmark::State& state) {
    auto win = open_window(g_dir / "big.md");
    if (!win) return state.SkipWithError("vault did not open");
    const double per_export_ms = bench::time_each_iteration(state, [&] {
        win->update([](app::AppWindow& w, auto& cx) { app::export_current_note_html(w, cx); });
    });
    if (!last_toast(*win).starts_with("已导出")) return state.SkipWithError("the export failed");
    g_html_ms = per_export_ms;
}
BENCHMARK(BM_HtmlExport1MB)->Unit(benchmark::kMillisecond);

void BM_PdfExport2000Lines(benchmark::State& state) {
    auto win = open_window(g_dir / "long.md");
    if (!win) return state.SkipWithError("vault did not open");
    // Frames with nothing running, for comparison.
    auto idle_start = Clock::now();
    for (int i = 0; i < 20; ++i) win->tw().draw();
    g_idle_frame_ms = ms(Clock::now() - idle_start) / 20;

    auto finished = [&] {
        std::string toast = last_toast(*win);
        return toast.starts_with("已导出") || toast.starts_with("导出失败");
    };
    win->update([](app::AppWindow& w, auto& cx) { app::export_current_note_pdf(w, cx); });
    win->tw().run_until_parked();
    if (!finished()) return state.SkipWithError("the warm-up export did not finish");
    win->update([](app::AppWindow& w, auto&) { w.feedback->toasts.clear(); });

    constexpr auto kFramePeriod = std::chrono::microseconds(16667);
    Clock::duration total{}, frames{};
    size_t frame_count = 0;
    double worst = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        win->update([](app::AppWindow& w, auto& cx) { app::export_current_note_pdf(w, cx); });
        // Frames at the display's pace while the background pool works; the
        // result arrives through the loop's pending work.
        auto next_frame = Clock::now();
        while (!finished()) {
            std::this_thread::sleep_until(next_frame);
            next_frame += kFramePeriod;
            auto frame_start = Clock::now();
            win->app().run_pending();
            win->tw().draw();
            auto frame = Clock::now() - frame_start;
            frames += frame;
            worst = std::max(worst, ms(frame));
            ++frame_count;
        }
        total += Clock::now() - start;
        if (!last_toast(*win).starts_with("已导出"))
            return state.SkipWithError("the export failed");
        // The next export starts from a fresh toast stack.
        win->update([](app::AppWindow& w, auto&) { w.feedback->toasts.clear(); });
    }
    g_pdf_ms = bench::ms_per_iteration(total, state.iterations());
    g_frame_ms = frame_count ? ms(frames) / static_cast<double>(frame_count) : 0;
    g_worst_frame_ms = worst;
    state.counters["frames"] = static_cast<double>(frame_count);
}
BENCHMARK(BM_PdfExport2000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    std::string big = make_note(SIZE_MAX, 1 << 20);
    bench::ScratchFolder scratch("exports");
    // The window starts without the vault's state file.
    auto mirror = bench::mirror_vault_argument(argc, argv, scratch, bench::StateFile::Drop);
    if (!mirror) return 2;
    g_vault = mirror->vault;
    g_dir = g_vault / "_bench_exports";
    g_home = mirror->home;
    write_file(g_dir / "big.md", big);
    write_file(g_dir / "long.md", make_note(2000, SIZE_MAX));
    bench::run_benchmarks(argc, argv);
    std::printf(
        "1 MB note: %zu bytes; idle frame %.2f ms, worst frame during the PDF export %.2f ms\n",
        big.size(), g_idle_frame_ms, g_worst_frame_ms);
    std::printf("goal html_export_1mb: %.2f ms (target < 50 ms)\n", g_html_ms);
    std::printf("goal pdf_export_2000_lines: %.2f ms (target < 2000 ms)\n", g_pdf_ms);
    std::printf("goal frame_during_pdf_export: %.2f ms (target < 16 ms)\n", g_frame_ms);
    return 0;
}
