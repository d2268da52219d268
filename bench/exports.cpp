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
// The notes are made in "_bench_exports" inside the vault and removed at
// the end, with the exports; the vault gets its state file back.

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

#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using Clock = std::chrono::steady_clock;

fs::path g_vault;
fs::path g_dir;

void write(const fs::path& p, const std::string& text) {
    bench::write_file(p, text);
}

// Mixed Markdown, 25 lines a section, until `lines` lines or `bytes` bytes.
std::string make_note(size_t lines, size_t bytes) {
    std::string text;
    size_t written = 0;
    for (int section = 0; written < lines && text.size() < bytes; ++section) {
        text += fmt::format("## 第 {} 节 Section\n\n", section);
        text +=
            "这是一段中文正文，用来测试换行与字体嵌入。Mixed English text follows it, with "
            "[[Links]], **bold** and `code`.\n\n";
        text += "- 列表项目一\n- list item two with more words\n- [ ] 待办事项\n- [x] done\n\n";
        text += "1. first\n2. second\n\n";
        text += "> 引用一段话 quoted text\n\n";
        text += "```cpp\nint main() {\n    return 0;\n}\n```\n\n";
        text += "| 列 A | 列 B |\n| --- | --- |\n| 1 | 2 |\n\n";
        written += 25;
    }
    return text;
}

struct Window {
    std::unique_ptr<bench::BenchWindow> window;
    ui::App* app = nullptr;
    ui::TestWindow* tw = nullptr;

    bool open(const fs::path& note) {
        window = bench::BenchWindow::open(g_vault, {.home = g_dir / "home",
                                                    .today = {.year = 2025, .month = 1, .day = 1},
                                                    .record_elements = false});
        if (!window) return false;
        app = &window->app();
        tw = &window->tw();
        update([&](app::AppWindow& w, auto& cx) {
            w.vault.refresh_tree();
            app::open_file_by_path_internal(w, note, vault::NodeType::Markdown, cx);
            w.graph_view.show_graph_view = false;
        });
        tw->draw();
        return true;
    }
    template <typename F>
    void update(F f) {
        window->update(f);
    }
    // The message of the newest toast.
    std::string last_toast() {
        std::string message;
        update([&](app::AppWindow& w, auto&) {
            if (!w.feedback.toasts.empty()) message = w.feedback.toasts.back().message;
        });
        return message;
    }
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double g_html_ms = 0, g_pdf_ms = 0, g_frame_ms = 0, g_worst_frame_ms = 0, g_idle_frame_ms = 0;

void BM_HtmlExport1MB(benchmark::State& state) {
    Window win;
    if (!win.open(g_dir / "big.md")) return state.SkipWithError("vault did not open");
    Clock::duration total{};
    for (auto _ : state) {
        auto start = Clock::now();
        win.update([](app::AppWindow& w, auto& cx) { app::export_current_note_html(w, cx); });
        total += Clock::now() - start;
    }
    if (!win.last_toast().starts_with("已导出")) return state.SkipWithError("the export failed");
    g_html_ms = ms(total) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_HtmlExport1MB)->Unit(benchmark::kMillisecond);

void BM_PdfExport2000Lines(benchmark::State& state) {
    Window win;
    if (!win.open(g_dir / "long.md")) return state.SkipWithError("vault did not open");
    // Frames with nothing running, for comparison.
    auto idle_start = Clock::now();
    for (int i = 0; i < 20; ++i) win.tw->draw();
    g_idle_frame_ms = ms(Clock::now() - idle_start) / 20;

    auto finished = [&] {
        std::string toast = win.last_toast();
        return toast.starts_with("已导出") || toast.starts_with("导出失败");
    };
    win.update([](app::AppWindow& w, auto& cx) { app::export_current_note_pdf(w, cx); });
    win.tw->run_until_parked();
    if (!finished()) return state.SkipWithError("the warm-up export did not finish");
    win.update([](app::AppWindow& w, auto&) { w.feedback.toasts.clear(); });

    constexpr auto kFramePeriod = std::chrono::microseconds(16667);
    Clock::duration total{}, frames{};
    size_t frame_count = 0;
    double worst = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        win.update([](app::AppWindow& w, auto& cx) { app::export_current_note_pdf(w, cx); });
        // Frames at the display's pace while the background pool works; the
        // result arrives through the loop's pending work.
        auto next_frame = Clock::now();
        while (!finished()) {
            std::this_thread::sleep_until(next_frame);
            next_frame += kFramePeriod;
            auto frame_start = Clock::now();
            win.app->run_pending();
            win.tw->draw();
            auto frame = Clock::now() - frame_start;
            frames += frame;
            worst = std::max(worst, ms(frame));
            ++frame_count;
        }
        total += Clock::now() - start;
        if (!win.last_toast().starts_with("已导出"))
            return state.SkipWithError("the export failed");
        // The next export starts from a fresh toast stack.
        win.update([](app::AppWindow& w, auto&) { w.feedback.toasts.clear(); });
    }
    g_pdf_ms = ms(total) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    g_frame_ms = frame_count ? ms(frames) / static_cast<double>(frame_count) : 0;
    g_worst_frame_ms = worst;
    state.counters["frames"] = static_cast<double>(frame_count);
}
BENCHMARK(BM_PdfExport2000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The window writes the vault's state file; the vault gets its own back.
    auto scratch = bench::VaultScratch::open(argc, argv, "_bench_exports");
    if (!scratch) return 2;
    g_vault = scratch->vault;
    g_dir = scratch->dir;
    std::string big = make_note(SIZE_MAX, 1 << 20);
    write(g_dir / "big.md", big);
    write(g_dir / "long.md", make_note(2000, SIZE_MAX));
    const bool had_exports = fs::exists(g_vault / "_exports");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (had_exports) {
        fs::remove(g_vault / "_exports" / "big.html");
        fs::remove(g_vault / "_exports" / "long.pdf");
    } else {
        fs::remove_all(g_vault / "_exports");
    }
    scratch.reset();
    std::printf(
        "1 MB note: %zu bytes; idle frame %.2f ms, worst frame during the PDF export %.2f ms\n",
        big.size(), g_idle_frame_ms, g_worst_frame_ms);
    std::printf("goal html_export_1mb: %.2f ms (target < 50 ms)\n", g_html_ms);
    std::printf("goal pdf_export_2000_lines: %.2f ms (target < 2000 ms)\n", g_pdf_ms);
    std::printf("goal frame_during_pdf_export: %.2f ms (target < 16 ms)\n", g_frame_ms);
    return 0;
}
