// Opening the graph board over a large vault (the only argument) and
// panning it, as the interface thread lives them:
// - open: the time the interface thread is busy from the command that shows
//   the graph to the end of the first frame with the board (built, painted
//   and rasterised), the board starting from nothing each time; the layout
//   then settles on the background pool;
// - pan: one pointer move while the background is held, up to the end of
//   its frame, over the settled layout at the zoom the board opens with:
//   the median of 50 moves dragging the board across most of the area.
// The window works on a hard-link mirror of the vault in a scratch folder of
// its own (removed at the end), so the vault given is never written. Run
// with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median_of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? -1 : times[times.size() / 2];
}

class OpenBench {
public:
    explicit OpenBench(std::unique_ptr<bench::BenchWindow> window)
        : window_(std::move(window)), tw_(window_->tw()) {}

    graph::GraphBoard& board() {
        return const_cast<app::AppWindow&>(window_->state()).graph_view->graph_board;
    }

    // Shows the graph over a board that holds nothing yet; the time to the
    // end of the first frame.
    double open_ms() {
        window_->update([](app::AppWindow& w, auto&) {
            w.graph_view->show_graph_view = false;
            w.graph_view->graph_board.clear();
        });
        tw_.draw();
        tw_.render();
        tw_.run_until_parked();
        const auto start = Clock::now();
        window_->change([](app::AppWindow& w, auto& cx) { app::toggle_view_mode(w, cx); });
        const double synced = ms_since(start);
        tw_.draw();
        const double drawn = ms_since(start);
        tw_.render();
        const double ms = ms_since(start);
        std::printf("open: command %.2f ms, frame built %.2f ms, rasterised %.2f ms\n", synced,
                    drawn - synced, ms - drawn);
        if (!window_->state().graph_view->show_graph_view) return -1;
        return ms;
    }

    // Lets the layout settle, with a frame after each landing.
    void settle() {
        while (board().settling()) {
            tw_.run_until_parked();
            tw_.draw_if_needed();
        }
        tw_.draw();
        tw_.render();
    }

    // A press on the background, then `moves` pointer moves of a few
    // pixels, as a hand drags the board across the window, each followed
    // by its frame; the median move.
    double pan_ms(int moves) {
        // From the left of the drawing area across most of it (the board
        // follows the pointer only while it is over the area).
        const graph::BoardRect area = board().viewport_bounds.value_or(graph::BoardRect{});
        // At the zoom the board opens with, node circles cover the whole
        // area of a large vault, so the press is put on the background
        // itself; the moves go through the window.
        ui::Point at{area.x + area.width * 0.1f, area.y + area.height * 0.5f};
        const float step = area.width * 0.8f / static_cast<float>(std::max(moves, 1));
        window_->change([&](app::AppWindow& w, auto&) {
            w.graph_view->graph_board.press_background({at.x, at.y});
        });
        tw_.draw_if_needed();
        tw_.render();
        std::vector<double> times;
        std::vector<double> built;
        for (int i = 0; i < moves; ++i) {
            at.x += step;
            at.y += (i / 15) % 2 ? -3.0f : 3.0f;
            const auto start = Clock::now();
            tw_.mouse_move(at, ui::MouseButton::Left);
            tw_.draw_if_needed();
            built.push_back(ms_since(start));
            tw_.render();
            times.push_back(ms_since(start));
        }
        const double worst = *std::max_element(times.begin(), times.end());
        double total = 0;
        for (double t : times) total += t;
        std::printf(
            "pan: %.2f ms of the move to the built frame; moves %.2f ms on average, the "
            "slowest %.2f ms\n",
            median_of(built), total / static_cast<double>(times.size()), worst);
        tw_.mouse_up(at);
        tw_.draw();
        return median_of(times);
    }

private:
    std::unique_ptr<bench::BenchWindow> window_;
    ui::TestWindow& tw_;
};

OpenBench* g_bench = nullptr;

void BM_OpenGraph(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_bench->open_ms());
}
BENCHMARK(BM_OpenGraph)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    benchmark::Initialize(&argc, argv);
    const bench::ScratchFolder scratch("graph-open");
    const fs::path vault = scratch.path / "vault";
    if (!bench::mirror_vault(fs::canonical(*given), vault)) return 1;
    int status = 0;
    {
        auto window = bench::BenchWindow::open(
            vault, {.home = scratch.path / "home", .record_elements = false});
        if (!window) {
            status = 1;
        } else {
            OpenBench bench(std::move(window));
            g_bench = &bench;
            benchmark::RunSpecifiedBenchmarks();
            std::vector<double> opens;
            for (int i = 0; i < 5; ++i) opens.push_back(bench.open_ms());
            bench.settle();
            const size_t nodes = bench.board().simulation.nodes().size();
            const double pan = bench.pan_ms(50);
            std::printf("graph nodes: %zu, edges: %zu\n", nodes,
                        bench.board().simulation.edges().size());
            const char* size = nodes > 60000 ? "100k" : "30k";
            const int open_target = nodes > 60000 ? 100 : 50;
            std::printf("goal graph_open_interface_block_%s: %.2f ms (target < %d ms)\n", size,
                        median_of(opens), open_target);
            // The pan's goal is set over the smaller vault; over the larger
            // one the figure is told as it is.
            if (nodes > 60000)
                std::printf("pan frame over %s: %.2f ms\n", size, pan);
            else
                std::printf("goal graph_pan_frame_%s: %.2f ms (target < 8 ms)\n", size, pan);
            benchmark::Shutdown();
        }
    }
    return status;
}
