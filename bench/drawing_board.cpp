// The drawing board in the window over a vault (the only argument), on a
// drawing of 10,000 shapes written as "bench-drawing.draw" into a hard-link
// mirror of the vault in a scratch folder of its own (removed at the end):
// pen strokes, rectangles, ellipses, lines, arrows and text labels spread
// over a 6000 × 4000 sheet, drawn in runs of one colour as people do.
//
// Times whole frames (the pointer event, the frame built and painted) as a
// user makes them, at zoom 1 and with the whole sheet in view: while the
// view is dragged with the middle button 16 × 9 px per frame, and while a
// shape is dragged with the select tool 16 × 9 px per frame. Prints a frame
// after a wheel step (which makes the picture of the shapes again; printed,
// not a goal) and times committing a pen stroke, which smooths it, appends
// it and writes the whole drawing to its file. Run with
// QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/drawing/drawing_document.hpp"
#include "ombrix/drawing/drawing_geometry.hpp"
#include "ui/boards/drawing/drawing_board_view.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;
using drawing::DrawShape;
using drawing::DrawTool;
using drawing::Point;

constexpr int kShapes = 10'000;

fs::path g_vault;
fs::path g_home;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Mostly pen strokes (smoothed, as the board stores them), then boxes,
// lines and a few labels; the colour changes every 25 shapes.
std::string big_drawing() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> x(0.0f, 6000.0f), y(0.0f, 4000.0f);
    std::uniform_real_distribution<float> step(-6.0f, 6.0f), size(20.0f, 160.0f);
    const uint32_t colours[] = {0xf38ba8, 0x89b4fa, 0xa6e3a1, 0xf9e2af, 0xcba6f7, 0xcdd6f4};
    drawing::DrawingDocument doc;
    doc.shapes.reserve(kShapes);
    for (int i = 0; i < kShapes; ++i) {
        DrawShape s;
        s.color = colours[(i / 25) % 6];
        s.stroke_width = 3.0f;
        Point p{x(rng), y(rng)};
        int kind = i % 20;
        if (kind < 12) {
            s.tool = DrawTool::Pen;
            std::vector<Point> raw;
            for (int k = 0; k < 10; ++k) {
                raw.push_back(p);
                p = {p.x + step(rng) * 2, p.y + step(rng) * 2};
            }
            s.points = drawing::smooth_polyline(raw);
        } else if (kind < 19) {
            static constexpr DrawTool kBoxes[] = {DrawTool::Rect, DrawTool::Circle, DrawTool::Line,
                                                  DrawTool::Arrow};
            s.tool = kBoxes[kind % 4];
            s.points = {p, {p.x + size(rng), p.y + size(rng)}};
        } else {
            s.tool = DrawTool::Text;
            s.points = {p};
            s.text = fmt::format("标注 {}", i);
        }
        doc.shapes.push_back(std::move(s));
    }
    return doc.to_json_pretty();
}

struct Bench {
    std::unique_ptr<bench::BenchWindow> window;
    ui::TestWindow* tw = nullptr;
    fs::path drawing_path;

    bool open() {
        window = bench::BenchWindow::open(g_vault, {.home = g_home,
                                                    .today = {.year = 2025, .month = 1, .day = 1},
                                                    .record_elements = false});
        if (!window) return false;
        tw = &window->tw();
        drawing_path = g_vault / "bench-drawing.draw";
        bench::write_file(drawing_path, big_drawing());
        window->change([&](app::AppWindow& w, auto& cx) {
            app::open_file_by_path_internal(w, drawing_path, vault::NodeType::Drawing, cx);
        });
        tw->draw();
        tw->render();
        return true;
    }

    drawing::DrawingBoard& board() {
        auto& w = const_cast<app::AppWindow&>(window->state());
        return app::drawing_board_view(w)->board;
    }

    ui::Point screen(float x, float y) {
        auto bounds = board().surface_bounds();
        Point o = bounds ? bounds->origin : Point{};
        return {o.x + board().pan().x + x * board().zoom(),
                o.y + board().pan().y + y * board().zoom()};
    }

    // Puts the view at `zoom` with the sheet's corner at the surface's,
    // and draws it.
    void show(float zoom) {
        window->change([&](app::AppWindow&, auto&) { board().set_view({0.0f, 0.0f}, zoom); });
        tw->draw();
        tw->render();
    }

    // Frames of a drag from `from`, 16 × 9 px per frame: `frames` away,
    // then as many back. Each frame is the pointer's move with the frame it
    // asks for, painted.
    std::vector<double> drag_frames(ui::Point from, ui::MouseButton button, int frames) {
        std::vector<double> times;
        ui::Point at = from;
        for (int i = 0; i < 2 * frames; ++i) {
            const float sign = i < frames ? 1.0f : -1.0f;
            at = {at.x + 16.0f * sign, at.y + 9.0f * sign};
            auto start = Clock::now();
            tw->mouse_move(at, button);
            tw->render();
            times.push_back(ms_since(start));
        }
        return times;
    }

    // Frames while the view is dragged with the middle button.
    double view_drag_ms(float zoom, int frames) {
        show(zoom);
        auto bounds = board().surface_bounds();
        if (!bounds) return -1;
        ui::Point from{bounds->origin.x + bounds->size.x / 2,
                       bounds->origin.y + bounds->size.y / 2};
        tw->mouse_move(from);
        tw->mouse_down(from, ui::MouseButton::Middle);
        tw->render();
        auto times = drag_frames(from, ui::MouseButton::Middle, frames);
        tw->mouse_up(from, ui::MouseButton::Middle);
        tw->render();
        if (board().panning() || board().pan().x != 0.0f) return -1;
        return median(times);
    }

    // Frames while a box in the middle of the view is dragged with the
    // select tool; the drag ends where it started, and the release saves
    // the drawing as it was.
    double shape_drag_ms(float zoom, int frames) {
        show(zoom);
        window->change([&](app::AppWindow&, auto&) { board().set_tool(DrawTool::Select); });
        tw->draw();
        auto bounds = board().surface_bounds();
        if (!bounds) return -1;
        // The box nearest the view's middle that the press picks (no label
        // or other shape lies on top of it there).
        const auto& shapes = board().document().shapes;
        const Point middle = board().drawing_point(
            {bounds->origin.x + bounds->size.x / 2, bounds->origin.y + bounds->size.y / 2});
        std::vector<std::pair<float, size_t>> boxes;
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i].tool != DrawTool::Rect) continue;
            const Point c{(shapes[i].points[0].x + shapes[i].points[1].x) / 2,
                          (shapes[i].points[0].y + shapes[i].points[1].y) / 2};
            boxes.emplace_back(std::hypot(c.x - middle.x, c.y - middle.y), i);
        }
        std::sort(boxes.begin(), boxes.end());
        for (auto [distance, index] : boxes) {
            const auto& s = shapes[index];
            ui::Point press =
                screen((s.points[0].x + s.points[1].x) / 2, (s.points[0].y + s.points[1].y) / 2);
            tw->mouse_move(press);
            tw->mouse_down(press);
            tw->render();
            if (!board().dragging() || board().selected() != index) {
                tw->mouse_up(press);
                continue;
            }
            auto times = drag_frames(press, ui::MouseButton::Left, frames);
            tw->mouse_up(press);
            tw->render();
            window->change([&](app::AppWindow&, auto&) { board().set_tool(DrawTool::Pen); });
            tw->draw();
            return median(times);
        }
        return -1;
    }

    // Frames alternating between two zooms, so the shapes' picture is made
    // again each time.
    double zoom_step_frames_ms(int runs, float a, float b) {
        std::vector<double> times;
        for (int i = 0; i <= runs; ++i) {
            auto start = Clock::now();
            window->change([&](app::AppWindow&, auto&) {
                board().set_view({0.0f, 0.0f}, (i % 2) ? a : b);
            });
            tw->draw();
            tw->render();
            if (i > 0) times.push_back(ms_since(start));
        }
        return median(times);
    }

    // A pen stroke of 40 moves; the time of the release, which commits and
    // writes it.
    double commit_stroke_ms(int n) {
        ui::Point from = screen(300 + 10.0f * n, 200);
        tw->mouse_down(from);
        for (int i = 1; i <= 40; ++i) {
            tw->mouse_move({from.x + 3.0f * i, from.y + 2.0f * (i % 5)}, ui::MouseButton::Left);
        }
        auto start = Clock::now();
        tw->mouse_up({from.x + 120.0f, from.y});
        double ms = ms_since(start);
        tw->draw();
        tw->render();
        return ms;
    }
};

Bench* g_bench = nullptr;

void BM_ShapeDragFrameAtZoomOne(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_bench->shape_drag_ms(1.0f, 2));
}
BENCHMARK(BM_ShapeDragFrameAtZoomOne)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    const bench::ScratchFolder scratch("drawing-board");
    g_vault = scratch.path / "vault";
    g_home = scratch.path / "home";
    if (!bench::mirror_vault(fs::canonical(*given), g_vault)) return 1;
    benchmark::Initialize(&argc, argv);

    Bench b;
    if (!b.open()) return 1;
    g_bench = &b;
    std::printf("drawing: %zu shapes\n", b.board().document().shapes.size());

    benchmark::RunSpecifiedBenchmarks();

    // At zoom 0.2 the whole 6000 × 4000 sheet is on screen.
    const double view_near = b.view_drag_ms(1.0f, 15);
    const double view_whole = b.view_drag_ms(0.2f, 15);
    const double shape_near = b.shape_drag_ms(1.0f, 15);
    const double shape_whole = b.shape_drag_ms(0.2f, 15);

    if (std::min({view_near, view_whole, shape_near, shape_whole}) < 0) {
        std::fprintf(stderr, "A drag did not go as planned (no surface, no box to pick)\n");
        return 1;
    }

    // Wheel steps: the shapes' picture made again at the new zoom.
    const double zoom_steps_near = b.zoom_step_frames_ms(10, 1.0f, 1.1f);
    const double zoom_steps_far = b.zoom_step_frames_ms(10, 0.2f, 0.22f);

    b.show(1.0f);
    std::vector<double> commits;
    for (int i = 0; i < 9; ++i) commits.push_back(b.commit_stroke_ms(i));
    std::ifstream in(b.drawing_path, std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("strokes saved: %s\n",
                saved == b.board().document().to_json_pretty() ? "yes" : "no");

    std::printf("zoom step frame: %.2f ms near, %.2f ms with the whole sheet in view\n",
                zoom_steps_near, zoom_steps_far);
    bench::print_goal("drawing_view_drag_zoom1", view_near, "ms", 8);
    bench::print_goal("drawing_view_drag_whole_sheet", view_whole, "ms", 8);
    bench::print_goal("drawing_shape_drag_zoom1", shape_near, "ms", 8);
    bench::print_goal("drawing_shape_drag_whole_sheet", shape_whole, "ms", 8);
    bench::print_goal("drawing_paint_10k",
                      std::max({view_near, view_whole, shape_near, shape_whole}), "ms", 8);
    bench::print_goal("drawing_commit_stroke_10k", median(commits), "ms", 100);
    benchmark::Shutdown();
    return 0;
}
