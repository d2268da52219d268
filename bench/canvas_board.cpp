// The canvas board in the window, on two boards of 10,000 cards and
// 10,000 connectors in a 100-column grid: one whose connectors each join a
// card to the next, and one where one connector in three joins a random
// card, so many cross the whole board. On the first: opening it with the
// first frame, a frame at zoom 1 and at fit zoom, a frame while panning and
// while dragging a card, and the release that writes the moved card; on the
// second: a frame while hovering, while dragging a card and while panning
// with the wheel.
//
//   canvas_board [VAULT] [benchmark flags]
//
// The window opens over a scratch copy of VAULT (hard links; an empty vault
// without one) in a temporary folder of its own, which also holds the
// boards and is removed at the end: the vault given is only read. Run with
// QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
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

canvas::CanvasNode grid_card(int i, std::string type) {
    return {.id = fmt::format("n{}", i),
            .type = std::move(type),
            .x = static_cast<float>((i % kColumns) * 300),
            .y = static_cast<float>((i / kColumns) * 180),
            .width = 220,
            .height = 110,
            .text = fmt::format("Card {}\nsecond line", i),
            .color = std::to_string(i % 7)};
}

// A grid of cards of every kind the board draws, each joined to the next,
// every seventh connector orthogonal and every fifth dashed.
std::string neighbour_board() {
    canvas::CanvasDocument doc;
    const char* shapes[] = {"rect", "diamond", "terminator", "parallelogram", "subroutine"};
    for (int i = 0; i < kCards; ++i) {
        canvas::CanvasNode n = grid_card(i, i % 11 == 0 ? "file" : "text");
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

// A grid of text cards whose connectors join each card to the next, but
// one in three to a random card anywhere on the board; every seventh
// connector orthogonal and every fifth dashed.
std::string long_connector_board() {
    canvas::CanvasDocument doc;
    for (int i = 0; i < kCards; ++i) doc.nodes.push_back(grid_card(i, "text"));
    std::mt19937 random(69);
    std::uniform_int_distribution<int> any_card(0, kCards - 1);
    for (int i = 0; i < kCards; ++i) {
        int to = i % 3 == 0 ? any_card(random) : (i + 1) % kCards;
        if (to == i) to = (i + 1) % kCards;
        canvas::CanvasEdge e{.id = fmt::format("e{}", i),
                             .from_node = fmt::format("n{}", i),
                             .to_node = fmt::format("n{}", to),
                             .dashed = i % 5 == 0};
        if (i % 7 == 0) e.routing = "orthogonal";
        doc.edges.push_back(std::move(e));
    }
    return doc.to_json_pretty();
}

struct Bench {
    std::unique_ptr<bench::BenchWindow> window;
    ui::TestWindow* tw = nullptr;
    fs::path canvas_path;

    bool open(const fs::path& home) {
        window = bench::BenchWindow::open(g_vault, {.home = home,
                                                    .today = {.year = 2025, .month = 1, .day = 1},
                                                    .record_elements = false});
        if (!window) return false;
        tw = &window->tw();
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

    // Writes `board` into the vault as `name` and opens it, with its first
    // frame; the milliseconds that took.
    double open_canvas_ms(const std::string& name, const std::string& board) {
        canvas_path = g_vault / name;
        bench::write_file(canvas_path, board);
        auto start = Clock::now();
        window->change([&](app::AppWindow& w, auto& cx) {
            app::open_file_by_path_internal(w, canvas_path, vault::NodeType::Canvas, cx);
        });
        tw->draw();
        tw->render();
        return ms_since(start);
    }

    void set_view(canvas::Point pan, float zoom, canvas::CanvasTool tool) {
        window->change([&](app::AppWindow&, auto&) {
            model().set_view(pan, zoom);
            model().set_tool(tool);
        });
        tw->draw();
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

    // Pointer moves without a button, each onto a card or off it into the
    // gap beside it (so each changes which card is hovered, and the window
    // draws a frame), over `card` and the next one in its row; each
    // followed by its frame.
    double hover_frames_ms(int card, int runs) {
        std::vector<double> times;
        for (int i = 1; i <= runs; ++i) {
            const int column = card % kColumns + (i - 1) / 2 % 2;
            const float x = static_cast<float>(column * 300) + (i % 2 ? 110.0f : 260.0f);
            const float y = static_cast<float>((card / kColumns) * 180) + 55.0f;
            auto start = Clock::now();
            tw->mouse_move(screen(x, y));
            tw->render();
            times.push_back(ms_since(start));
        }
        return median(times);
    }

    // Wheel turns over the board, each panning it and followed by its frame.
    double wheel_frames_ms(ui::Point at, int runs) {
        std::vector<double> times;
        for (int i = 1; i <= runs; ++i) {
            auto start = Clock::now();
            float step = i % 2 ? 40.0f : -30.0f;
            tw->scroll_at(at, {.unit = ui::ScrollDelta::Unit::Pixels, .value = {0.0f, step}});
            tw->draw_if_needed();
            tw->render();
            times.push_back(ms_since(start));
        }
        return median(times);
    }

    std::string board_file() {
        std::ifstream in(canvas_path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    auto given = bench::take_optional_folder_argument(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::ScratchFolder scratch("canvas-board");
    g_vault = scratch.path / "vault";
    if (given) {
        if (!bench::mirror_vault(*given, g_vault)) return 1;
    } else {
        fs::create_directories(g_vault);
    }

    Bench b;
    if (!b.open(scratch.path / "home")) return 1;
    g_bench = &b;
    const double open = b.open_canvas_ms("bench-board.canvas", neighbour_board());
    std::printf("board: %zu cards, %zu connectors\n", b.model().document().nodes.size(),
                b.model().document().edges.size());

    benchmark::RunSpecifiedBenchmarks();

    b.window->change([&](app::AppWindow&, auto&) { b.model().set_view({0, 0}, 1.0f); });
    const double zoom_one = b.frames_ms(20);
    b.window->change([&](app::AppWindow&, auto&) { b.model().fit_view(); });
    const double fit = b.frames_ms(20);
    std::printf("fit zoom: %.2f\n", b.model().zoom());

    b.set_view({0, 0}, 1.0f, canvas::CanvasTool::Pan);
    const double pan = b.drag_frames_ms(b.screen(260, 140), 20);

    b.set_view({0, 0}, 1.0f, canvas::CanvasTool::Select);
    std::string before =
        app::canvas_board(const_cast<app::AppWindow&>(b.window->state()))->to_json_pretty();
    std::vector<double> releases;
    // A card near the top left, clear of the toolbar and the inspector.
    const double drag = b.drag_frames_ms(b.screen(400, 230), 20, &releases);
    std::printf("drag wrote the file: %s\n", b.board_file() != before ? "yes" : "no");

    b.open_canvas_ms("bench-long-connectors.canvas", long_connector_board());
    // In the middle of the board, where the most long connectors cross.
    b.set_view({-14000.0f, -8500.0f}, 1.0f, canvas::CanvasTool::Select);
    const double long_hover = b.hover_frames_ms(4747, 20);
    const double long_drag = b.drag_frames_ms(b.screen(14500, 8650), 20);
    b.set_view({-14000.0f, -8500.0f}, 1.0f, canvas::CanvasTool::Select);
    const double long_pan = b.wheel_frames_ms(b.screen(14200, 8600), 20);

    bench::print_goal("canvas_open_first_frame_10k", open, "ms", 300);
    bench::print_goal("canvas_frame_zoom_1_10k", zoom_one, "ms", 8);
    bench::print_goal("canvas_frame_fit_10k", fit, "ms", 8);
    bench::print_goal("canvas_pan_frame_10k", pan, "ms", 8);
    bench::print_goal("canvas_drag_frame_10k", drag, "ms", 8);
    bench::print_goal("canvas_drag_release_write_10k", releases.at(0), "ms", 100);
    bench::print_goal("canvas_hover_frame_long_connectors_10k", long_hover, "ms", 8);
    bench::print_goal("canvas_drag_frame_long_connectors_10k", long_drag, "ms", 8);
    bench::print_goal("canvas_pan_frame_long_connectors_10k", long_pan, "ms", 8);
    b.window.reset();
    benchmark::Shutdown();
    return 0;
}
