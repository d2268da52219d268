// The canvas board in the window over a vault (the only argument), on a
// board of 10,000 cards and 10,000 connectors written into the vault as
// "bench-board.canvas": opening it with the first frame, a frame at zoom 1
// and at fit zoom, a frame while panning and while dragging a card, and the
// release that writes the moved card. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/canvas/canvas_document.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

constexpr int kColumns = 100;
constexpr int kCards = 10000;

fs::path g_vault;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A grid of cards of every kind the board draws, each joined to the next,
// every seventh connector orthogonal and every fifth dashed.
std::string big_board() {
    canvas::CanvasDocument doc;
    const char* shapes[] = {"rect", "diamond", "terminator", "parallelogram", "subroutine"};
    for (int i = 0; i < kCards; ++i) {
        canvas::CanvasNode n{.id = fmt::format("n{}", i),
                             .type = i % 11 == 0 ? "file" : "text",
                             .x = static_cast<float>((i % kColumns) * 300),
                             .y = static_cast<float>((i / kColumns) * 180),
                             .width = 220,
                             .height = 110,
                             .text = fmt::format("Card {}\nsecond line", i),
                             .color = std::to_string(i % 7)};
        if (n.type == "file") n.file = fmt::format("notes/{}.md", i);
        if (i % 3 == 0) n.shape = shapes[(i / 3) % 5];
        doc.nodes.push_back(std::move(n));
    }
    for (int i = 0; i < kCards; ++i) {
        canvas::CanvasEdge e{.id = fmt::format("e{}", i),
                             .from_node = fmt::format("n{}", i),
                             .to_node = fmt::format("n{}", (i + 1) % kCards),
                             .dashed = i % 5 == 0};
        if (i % 7 == 0) e.routing = "orthogonal";
        if (i % 13 == 0) e.label = fmt::format("step {}", i);
        doc.edges.push_back(std::move(e));
    }
    return doc.to_json_pretty();
}

struct Bench {
    std::unique_ptr<bench::BenchWindow> window;
    ui::TestWindow* tw = nullptr;
    fs::path canvas_path;

    bool open() {
        window = bench::BenchWindow::open(
            g_vault, {.home = fs::temp_directory_path() / "ombrix-bench-canvas-board-home",
                      .today = {.year = 2025, .month = 1, .day = 1},
                      .record_elements = false});
        if (!window) return false;
        tw = &window->tw();
        canvas_path = g_vault / "bench-board.canvas";
        std::ofstream(canvas_path, std::ios::binary) << big_board();
        return true;
    }

    canvas::BoardModel& model() {
        auto& w = const_cast<app::AppWindow&>(window->state());
        return app::canvas_board(w)->model;
    }

    ui::Point screen(float x, float y) {
        canvas::Point o = model().surface_origin();
        return {o.x + model().pan().x + x * model().zoom(),
                o.y + model().pan().y + y * model().zoom()};
    }

    double open_canvas_ms() {
        auto start = Clock::now();
        window->change([&](app::AppWindow& w, auto& cx) {
            app::open_file_by_path_internal(w, canvas_path, vault::NodeType::Canvas, cx);
        });
        tw->draw();
        tw->render();
        return ms_since(start);
    }

    // Frames with the view shifted by a pixel each time.
    double frames_ms(int runs) {
        std::vector<double> times;
        for (int i = 0; i <= runs; ++i) {
            auto start = Clock::now();
            window->change([&](app::AppWindow&, auto&) {
                canvas::Point pan = model().pan();
                model().set_view({pan.x + ((i % 2) ? 1.0f : -1.0f), pan.y}, model().zoom());
            });
            tw->draw();
            tw->render();
            if (i > 0) times.push_back(ms_since(start));
        }
        return median(times);
    }

    // Pointer moves with the button held, each followed by its frame (the
    // test window draws it after the move, as the window does; rendering
    // it paints the pixels).
    double drag_frames_ms(ui::Point from, int runs, std::vector<double>* release_ms = nullptr) {
        tw->mouse_down(from);
        std::vector<double> times;
        for (int i = 1; i <= runs; ++i) {
            auto start = Clock::now();
            tw->mouse_move({from.x + 3.0f * i, from.y + 2.0f * i}, ui::MouseButton::Left);
            tw->render();
            times.push_back(ms_since(start));
        }
        auto start = Clock::now();
        tw->mouse_up({from.x + 3.0f * runs, from.y + 2.0f * runs});
        if (release_ms) release_ms->push_back(ms_since(start));
        tw->draw();
        tw->render();
        return median(times);
    }
};

Bench* g_bench = nullptr;

void BM_FrameAtZoomOne(benchmark::State& state) {
    g_bench->window->change([](app::AppWindow&, auto&) {
        g_bench->model().set_view({0, 0}, 1.0f);
    });
    for (auto _ : state) benchmark::DoNotOptimize(g_bench->frames_ms(1));
}
BENCHMARK(BM_FrameAtZoomOne)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    auto vault = bench::vault_argument(argc, argv);
    if (!vault) return 2;
    g_vault = *vault;
    benchmark::Initialize(&argc, argv);

    Bench b;
    if (!b.open()) return 1;
    g_bench = &b;
    const double open = b.open_canvas_ms();
    std::printf("board: %zu cards, %zu connectors\n", b.model().document().nodes.size(),
                b.model().document().edges.size());

    benchmark::RunSpecifiedBenchmarks();

    b.window->change([&](app::AppWindow&, auto&) { b.model().set_view({0, 0}, 1.0f); });
    const double zoom_one = b.frames_ms(20);
    b.window->change([&](app::AppWindow&, auto&) { b.model().fit_view(); });
    const double fit = b.frames_ms(20);
    std::printf("fit zoom: %.2f\n", b.model().zoom());

    b.window->change([&](app::AppWindow&, auto&) {
        b.model().set_view({0, 0}, 1.0f);
        b.model().set_tool(canvas::CanvasTool::Pan);
    });
    b.tw->draw();
    const double pan = b.drag_frames_ms(b.screen(260, 140), 20);

    b.window->change([&](app::AppWindow&, auto&) {
        b.model().set_view({0, 0}, 1.0f);
        b.model().set_tool(canvas::CanvasTool::Select);
    });
    b.tw->draw();
    std::string before =
        app::canvas_board(const_cast<app::AppWindow&>(b.window->state()))->to_json_pretty();
    std::vector<double> releases;
    // A card near the top left, clear of the toolbar and the inspector.
    const double drag = b.drag_frames_ms(b.screen(400, 230), 20, &releases);
    std::ifstream in(b.canvas_path, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("drag wrote the file: %s\n", after != before ? "yes" : "no");
    fs::remove(b.canvas_path);

    std::printf("goal canvas_open_first_frame_10k: %.2f ms (target < 300 ms)\n", open);
    std::printf("goal canvas_frame_zoom_1_10k: %.2f ms (target < 8 ms)\n", zoom_one);
    std::printf("goal canvas_frame_fit_10k: %.2f ms (target < 8 ms)\n", fit);
    std::printf("goal canvas_pan_frame_10k: %.2f ms (target < 8 ms)\n", pan);
    std::printf("goal canvas_drag_frame_10k: %.2f ms (target < 8 ms)\n", drag);
    std::printf("goal canvas_drag_release_write_10k: %.2f ms (target < 100 ms)\n", releases.at(0));
    benchmark::Shutdown();
    return 0;
}
