// A large sketch: 10,000 pen strokes of 40 points each. Times reading and
// writing its `.draw` text, its SVG export, and the select tool's hit test
// and the eraser over it with the shape boxes cached.
//   drawing_document [benchmark flags]
// Makes its own input. Prints one goal line per figure (median of several
// runs), then the Google Benchmark table.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/drawing/drawing_document.hpp"
#include "ombrix/drawing/drawing_geometry.hpp"
#include "ombrix/drawing/drawing_reader.hpp"

namespace {

using ombrix::bench::median_ms;
using ombrix::bench::print_goal;

using namespace ombrix::drawing;

constexpr int kStrokes = 10'000;
constexpr int kPointsPerStroke = 40;

// Strokes wander over a 6000 × 4000 board from random starts, like
// handwriting spread over a large sheet.
DrawingDocument make_sketch() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> start_x(0.0f, 6000.0f);
    std::uniform_real_distribution<float> start_y(0.0f, 4000.0f);
    std::uniform_real_distribution<float> step(-6.0f, 6.0f);
    DrawingDocument doc;
    doc.shapes.reserve(kStrokes);
    for (int s = 0; s < kStrokes; ++s) {
        DrawShape shape;
        shape.tool = DrawTool::Pen;
        shape.color = 0xF38BA8;
        shape.stroke_width = 3.0f;
        Point p{start_x(rng), start_y(rng)};
        for (int i = 0; i < kPointsPerStroke; ++i) {
            shape.points.push_back(p);
            p = {p.x + step(rng), p.y + step(rng)};
        }
        doc.shapes.push_back(std::move(shape));
    }
    return doc;
}

const DrawingDocument& sketch() {
    static const DrawingDocument doc = make_sketch();
    return doc;
}

const std::string& sketch_text() {
    static const std::string text = sketch().to_json_pretty();
    return text;
}

// Points for the pointer tests: half on strokes, half anywhere.
std::vector<Point> probe_points(const DrawingDocument& doc, int count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0.0f, 6000.0f), y(0.0f, 4000.0f);
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            const auto& shape = doc.shapes[rng() % doc.shapes.size()];
            points.push_back(shape.points[rng() % shape.points.size()]);
        } else {
            points.push_back({x(rng), y(rng)});
        }
    }
    return points;
}

void print_goals() {
    const DrawingDocument& doc = sketch();
    const std::string& text = sketch_text();
    fmt::print("{} strokes of {} points, {:.1f} MB of .draw text\n", kStrokes, kPointsPerStroke,
               static_cast<double>(text.size()) / 1e6);

    print_goal("read", median_ms(7, [&] { benchmark::DoNotOptimize(read_drawing_text(text)); }),
               "ms", 200, 3);
    print_goal("write", median_ms(7, [&] { benchmark::DoNotOptimize(doc.to_json_pretty()); }), "ms",
               100, 3);
    print_goal(
        "svg",
        median_ms(7,
                  [&] { benchmark::DoNotOptimize(doc.to_svg_with_bg(DrawingBackground::Dark)); }),
        "ms", 100, 3);

    // Pointer work runs on a warm box cache, as on a board between edits;
    // the first pass after an edit builds it.
    DrawingDocument board = doc;
    fmt::print("box cache build after an edit: {:.3f} ms\n",
               median_ms(1, [&] { benchmark::DoNotOptimize(board.shape_boxes()); }));
    const auto probes = probe_points(board, 201);
    size_t next = 0;
    print_goal("hit_test",
               median_ms(201,
                         [&] {
                             benchmark::DoNotOptimize(topmost_shape_near(
                                 board, probes[next++ % probes.size()], kSelectTolerance));
                         }),
               "ms", 1, 3);
    // An eraser drag: every pass removes the stroke under the pointer (or
    // misses between strokes).
    next = 0;
    print_goal("eraser_pass",
               median_ms(201,
                         [&] {
                             benchmark::DoNotOptimize(erase_shapes_near(
                                 board, probes[next++ % probes.size()], kEraserRadius));
                         }),
               "ms", 1, 3);
}

void BM_Read(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(read_drawing_text(sketch_text()));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sketch().to_json_pretty());
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

void BM_Svg(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(sketch().to_svg_with_bg(DrawingBackground::Dark));
    }
}
BENCHMARK(BM_Svg)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
    DrawingDocument board = sketch();
    const auto probes = probe_points(board, 1000);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            topmost_shape_near(board, probes[next++ % probes.size()], kSelectTolerance));
    }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    print_goals();
    std::fflush(stdout);
    ombrix::bench::run_benchmarks(argc, argv);
    return 0;
}
