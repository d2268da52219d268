// The base board in the window over a vault (the only argument; generate
// one of 30,000 notes with make-vault): opening a base until its first rows
// show, a frame while the table scrolls, and a keystroke in the filter
// input with its re-filter, file write and frame. The window works on a
// hard-link mirror of the vault in a scratch folder of its own, removed at
// the end, with the base written into it as "bench-base.base". Run with
// QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "markdown_editor/key_map.hpp"
#include "ombrix/bases/base_document.hpp"
#include "ui/boards/base/base_board.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Bench {
    std::unique_ptr<bench::BenchWindow> window;
    ui::TestWindow* tw = nullptr;
    fs::path base_path;

    bool open(const fs::path& vault, const fs::path& home) {
        base_path = vault / "bench-base.base";
        bench::write_file(base_path, bases::BaseDocument{.title = "Bench"}.to_json_pretty());
        window = bench::BenchWindow::open(vault, {.home = home, .record_elements = false});
        if (!window) return false;
        tw = &window->tw();
        // The program binds the editor's keys at start-up.
        return app::bind_editor_keys(window->app()).has_value();
    }

    app::BaseBoard& board() {
        return *app::base_board(const_cast<app::AppWindow&>(window->state()));
    }

    // From the open until the frame that shows the rows.
    double open_base_ms() {
        auto start = Clock::now();
        window->change([&](app::AppWindow& w, auto& cx) {
            app::open_file_by_path_internal(w, base_path, vault::NodeType::Base, cx);
        });
        tw->run_until_parked();
        tw->draw();
        tw->render();
        return ms_since(start);
    }

    // A wheel turn over the table, then its frame.
    double scroll_frames_ms(int runs) {
        window->recorded_frame();
        auto list = tw->center_of("base-table-scroll");
        if (!list) return -1;
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            auto start = Clock::now();
            tw->scroll_at(*list, {ui::ScrollDelta::Unit::Pixels, {0, 120}});
            tw->draw();
            tw->render();
            times.push_back(ms_since(start));
        }
        return median(times);
    }

    // Keys typed into the filter input, each with its frame: "m" (every
    // note's name holds ".md") and backspace in turn.
    double keystroke_frames_ms(int runs) {
        app::BaseBoard& b = board();
        tw->window().focus(b.filter_editor.focus);
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            auto start = Clock::now();
            if (i % 2 == 0) {
                tw->type_text("m");
            } else {
                tw->type_keys("backspace");
            }
            tw->draw();
            tw->render();
            times.push_back(ms_since(start));
        }
        return median(times);
    }
};

Bench* g_bench = nullptr;

void BM_ScrollFrame(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_bench->scroll_frames_ms(1));
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    const bench::ScratchFolder scratch("base-board");
    const fs::path folder = scratch.path / "vault";
    if (!bench::mirror_vault(fs::canonical(*given), folder)) return 1;
    benchmark::Initialize(&argc, argv);
    Bench b;
    if (!b.open(folder, scratch.path / "home")) return 1;
    g_bench = &b;

    std::vector<double> opens;
    for (int i = 0; i < 5; ++i) opens.push_back(b.open_base_ms());
    const size_t rows = b.board().model.rows().size();
    std::printf("base rows: %zu\n", rows);
    const double scroll = b.scroll_frames_ms(30);
    std::printf("table scrolled to %.0f px\n", b.board().table_scroll.offset().y);
    const double keystroke = b.keystroke_frames_ms(20);
    std::printf("filter after the keys: \"%s\", %zu rows shown\n",
                b.board().model.document().filter_query.c_str(), b.board().model.shown().size());
    // What a keystroke costs besides its frame: the shown rows made again
    // and the base written.
    app::BaseBoard& board = b.board();
    const double refilter = bench::median_ms(9, [&] {
        board.model.set_filter_query(board.model.document().filter_query.empty() ? "m" : "");
        (void)board.model.take_events();
        benchmark::DoNotOptimize(board.model.shown().size());
    });
    const std::string text = board.to_json_pretty();
    const double write = bench::median_ms(9, [&] {
        (void)const_cast<app::AppWindow&>(b.window->state()).vault.write_raw(b.base_path, text);
    });
    std::printf("of a keystroke: re-filter %.2f ms, write %.2f ms\n", refilter, write);
    benchmark::RunSpecifiedBenchmarks();

    bench::print_goal("base_first_rows_30k", median(opens), "ms", 500);
    bench::print_goal("base_scroll_frame_30k", scroll, "ms", 4);
    bench::print_goal("base_filter_keystroke_30k", keystroke, "ms", 30);
    benchmark::Shutdown();
    return 0;
}
