// The graph board of the window over a vault (the only argument): a frame
// of the whole window while the graph is shown zoomed to fit and zoomed in
// (the view shifted by a pixel each frame, so the board is painted and
// rasterised again), a drag step (the pointer moves a held node: one
// simulation step, then the frame), and the sync when the graph is shown
// again in local mode after another note was opened. The window works on a
// hard-link mirror of the vault in a scratch folder of its own, removed at
// the end. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/graph/board_frame.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

fs::path g_vault;
fs::path g_home;

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The window over the vault with the graph shown (synced once).
struct Board {
    std::unique_ptr<bench::BenchWindow> window;
    ui::TestWindow* tw = nullptr;

    bool open() {
        window = bench::BenchWindow::open(g_vault, {.home = g_home,
                                                    .today = {.year = 2025, .month = 1, .day = 1},
                                                    .record_elements = false});
        if (!window) return false;
        tw = &window->tw();
        window->change([](app::AppWindow& w, auto& cx) { app::toggle_view_mode(w, cx); });
        tw->draw();
        tw->render(true);
        return true;
    }

    graph::GraphBoard& board() {
        return const_cast<app::AppWindow&>(window->state()).graph_view->graph_board;
    }

    // Zoom that shows every node, centred on their bounding box.
    void zoom_to_fit() {
        graph::GraphBoard& b = board();
        float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
        bool first = true;
        for (const auto& n : b.simulation.nodes()) {
            min_x = first ? n.x : std::min(min_x, n.x);
            max_x = first ? n.x : std::max(max_x, n.x);
            min_y = first ? n.y : std::min(min_y, n.y);
            max_y = first ? n.y : std::max(max_y, n.y);
            first = false;
        }
        const graph::BoardRect area = b.viewport_bounds.value_or(graph::BoardRect{0, 0, 1000, 700});
        const float zoom = std::min(area.width / std::max(max_x - min_x + 40, 1.0f),
                                    area.height / std::max(max_y - min_y + 40, 1.0f));
        b.zoom = std::clamp(zoom, graph::kMinZoom, graph::kMaxZoom);
        b.pan = {-(min_x + max_x) * 0.5f * b.zoom, -(min_y + max_y) * 0.5f * b.zoom};
    }

    void zoom_in() {
        graph::GraphBoard& b = board();
        b.zoom = graph::kMaxZoom;
        b.pan = {};
    }

    // One frame with the view shifted by a pixel (alternately).
    double frame_ms(int i) {
        auto start = Clock::now();
        window->change(
            [i](app::AppWindow& w, auto&) { w.graph_view->graph_board.pan.x += (i % 2) ? 1 : -1; });
        tw->draw();
        auto drawn = Clock::now();
        tw->render();
        auto end = Clock::now();
        last_build_ms = std::chrono::duration<double, std::milli>(drawn - start).count();
        return std::chrono::duration<double, std::milli>(end - start).count();
    }

    double frames_ms(int runs) {
        frame_ms(0);
        std::vector<double> times;
        std::vector<double> builds;
        for (int i = 1; i <= runs; ++i) {
            times.push_back(frame_ms(i));
            builds.push_back(last_build_ms);
        }
        median_build_ms = median(builds);
        return median(times);
    }

    // What the board's last frame drew, for reading the figures.
    void print_frame(const char* what) {
        graph::GraphBoard& b = board();
        if (!b.viewport_bounds) return;
        const auto view = b.view();
        const graph::BoardFrame frame = graph::plan_board_frame(b, view, *b.viewport_bounds);
        size_t labels = 0;
        for (const auto& n : frame.nodes) labels += n.label == graph::NodeLabel::Shown;
        std::printf(
            "%s: zoom %.2f, %zu nodes (%zu labels, %s), %zu of %zu plain edges (%s), "
            "%zu highlighted; build %.2f ms of the frame\n",
            what, b.zoom, frame.nodes.size(), labels,
            frame.node_detail == graph::FrameDetail::Dense ? "dense" : "full",
            frame.plain_edges.size(), frame.plain_edges_in_area,
            frame.edge_detail == graph::FrameDetail::Dense ? "dense" : "full",
            frame.highlighted_edges.size(), median_build_ms);
    }

    double last_build_ms = 0;
    double median_build_ms = 0;

    // A node near the centre of the view, held with the primary button.
    std::optional<ui::Point> press_a_node() {
        graph::GraphBoard& b = board();
        if (!b.viewport_bounds) return std::nullopt;
        const auto view = b.view();
        for (uint32_t i : view.visible_nodes) {
            const auto& n = b.simulation.nodes()[i];
            graph::BoardPoint p = b.world_to_screen(*b.viewport_bounds, {n.x, n.y});
            const graph::BoardRect& a = *b.viewport_bounds;
            if (p.x < a.x + 100 || p.x > a.x + a.width - 100 || p.y < a.y + 100 ||
                p.y > a.y + a.height - 100)
                continue;
            if (b.node_at(p, view) != i) continue;
            tw->mouse_down({p.x, p.y});
            return ui::Point{p.x, p.y};
        }
        return std::nullopt;
    }

    double drag_steps_ms(int runs) {
        auto held = press_a_node();
        if (!held) return -1;
        std::vector<double> times;
        for (int i = 0; i <= runs; ++i) {
            const ui::Point to{held->x + 10.0f + static_cast<float>(i % 20),
                               held->y + 10.0f + static_cast<float>(i % 7)};
            auto start = Clock::now();
            // The move draws the frame it asks for; render it.
            tw->mouse_move(to, ui::MouseButton::Left);
            tw->render();
            if (i > 0)
                times.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        tw->mouse_up({held->x + 10.0f, held->y + 10.0f});
        tw->draw();
        return median(times);
    }

    // Opens another note (the note replaces the graph), then times showing
    // the graph again in local mode: the sync and the frame.
    double local_sync_ms(int runs) {
        std::vector<std::string> names;
        for (const auto& n : board().simulation.nodes()) {
            if (!n.ghost) names.push_back(n.id);
            if (names.size() >= static_cast<size_t>(runs) + 1) break;
        }
        board().local_mode = true;
        std::vector<double> times;
        std::vector<double> syncs;
        std::vector<double> builds;
        for (const std::string& name : names) {
            window->change([&](app::AppWindow& w, auto& cx) {
                app::open_note(w, std::string_view(name), cx);
            });
            tw->draw();
            tw->render();
            auto start = Clock::now();
            window->change([](app::AppWindow& w, auto& cx) { app::toggle_view_mode(w, cx); });
            auto synced = Clock::now();
            tw->draw();
            auto drawn = Clock::now();
            tw->render();
            auto end = Clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            syncs.push_back(std::chrono::duration<double, std::milli>(synced - start).count());
            builds.push_back(std::chrono::duration<double, std::milli>(drawn - synced).count());
        }
        board().local_mode = false;
        if (times.empty()) return -1;
        std::printf("local sync: sync %.2f ms, build %.2f ms of the sync and its frame\n",
                    median(syncs), median(builds));
        return median(times);
    }
};

Board* g_board = nullptr;

void BM_FrameFit(benchmark::State& state) {
    g_board->zoom_to_fit();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(g_board->frame_ms(++i));
}
BENCHMARK(BM_FrameFit)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FrameZoomedIn(benchmark::State& state) {
    g_board->zoom_in();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(g_board->frame_ms(++i));
}
BENCHMARK(BM_FrameZoomedIn)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    const bench::ScratchFolder scratch("graph-board");
    g_vault = scratch.path / "vault";
    g_home = scratch.path / "home";
    if (!bench::mirror_vault(fs::canonical(*given), g_vault)) return 1;
    benchmark::Initialize(&argc, argv);

    Board board;
    if (!board.open()) return 1;
    g_board = &board;
    const size_t nodes = board.board().simulation.nodes().size();
    std::printf("graph nodes: %zu, edges: %zu\n", nodes, board.board().simulation.edges().size());

    benchmark::RunSpecifiedBenchmarks();

    board.zoom_to_fit();
    const double fit = board.frames_ms(20);
    board.print_frame("fit");
    board.zoom_in();
    const double zoomed = board.frames_ms(20);
    board.print_frame("zoomed in");
    board.zoom_to_fit();
    board.frames_ms(1);
    const double drag = board.drag_steps_ms(20);
    {
        // The simulation step alone, as a drag runs it, for reading the
        // drag figure (the layout is restored afterwards).
        graph::GraphBoard& b = board.board();
        const auto saved = b.simulation.nodes();
        std::vector<double> steps;
        for (int i = 0; i < 10; ++i) {
            auto start = Clock::now();
            b.simulation.step(0.012f);
            steps.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        for (size_t i = 0; i < saved.size(); ++i) {
            auto* n = b.simulation.node(saved[i].id);
            if (n) *n = saved[i];
        }
        b.layout_changed();
        std::printf("simulation step: %.2f ms of the drag step\n", median(steps));
    }
    const double sync = board.local_sync_ms(10);

    // Vaults of up to 15,000 notes are held to the 10,000-node targets.
    const bool large = nodes > 15000;
    const char* size = large ? "30k" : "10k";
    const int frame_target = large ? 16 : 8;
    std::printf("goal frame_fit_%s: %.2f ms (target < %d ms)\n", size, fit, frame_target);
    std::printf("goal frame_zoomed_in_%s: %.2f ms (target < %d ms)\n", size, zoomed, frame_target);
    if (!large) std::printf("goal drag_step_10k: %.2f ms (target < 16 ms)\n", drag);
    std::printf("goal local_sync_after_open_%s: %.2f ms (target < 20 ms)\n", size, sync);
    benchmark::Shutdown();
    return 0;
}
