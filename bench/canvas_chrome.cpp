// The canvas board's chrome in the window over a vault (the only argument),
// on a board of 10,000 cards and 10,000 connectors. The window works on a
// hard-link mirror of the vault in a scratch folder of its own, removed at
// the end, with the board written into it as "bench-chrome.canvas". The view is moved off the cards, so a frame is
// the window and the chrome: the toolbar, and the inspector listing every
// connector. Measured: what the inspector adds to a frame (the frame with
// it open less the frame with it hidden), and what building the chrome's
// elements costs (toolbar, inspector with its connector list, floating bar
// and the open asset library), and what the chrome adds to a frame while a
// card is dragged. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/canvas/canvas_document.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/boards/canvas/chrome/render_floating_bar.hpp"
#include "ui/boards/canvas/chrome/render_properties_panel.hpp"
#include "ui/boards/canvas/chrome/render_picker_overlays.hpp"
#include "ui/boards/canvas/chrome/render_top_toolbar.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

constexpr int kCards = 10000;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A grid of text cards, each joined to the next, some labelled.
std::string big_board() {
    canvas::CanvasDocument doc;
    for (int i = 0; i < kCards; ++i) {
        doc.nodes.push_back({.id = fmt::format("n{}", i),
                             .type = "text",
                             .x = static_cast<float>((i % 100) * 300),
                             .y = static_cast<float>((i / 100) * 180),
                             .width = 220,
                             .height = 110,
                             .text = fmt::format("Card {}", i)});
    }
    for (int i = 0; i < kCards; ++i) {
        canvas::CanvasEdge e{.id = fmt::format("e{}", i),
                             .from_node = fmt::format("n{}", i),
                             .to_node = fmt::format("n{}", (i + 1) % kCards)};
        if (i % 13 == 0) e.label = fmt::format("step {}", i);
        doc.edges.push_back(std::move(e));
    }
    return doc.to_json_pretty();
}

struct Bench {
    std::unique_ptr<bench::BenchWindow> window;
    fs::path canvas_path;

    app::CanvasBoard& board() {
        return *app::canvas_board(const_cast<app::AppWindow&>(window->state()));
    }

    // One frame with the view shifted by a pixel, far from every card, after
    // `setup` changed the chrome.
    template <typename F>
    double frame_ms(int i, F setup) {
        window->change([&](app::AppWindow&, auto&) { setup(board().model); });
        window->tw().draw();
        auto start = Clock::now();
        window->change([&](app::AppWindow&, auto&) {
            board().model.set_view({-100000.0f + ((i % 2) ? 1.0f : 0.0f), -100000.0f}, 1.0f);
        });
        window->tw().draw();
        window->tw().render();
        return ms_since(start);
    }

    // The median of what the chrome in `with` adds to a frame over the
    // chrome in `without`, the two measured in turn so that the machine's
    // load weighs on both alike.
    template <typename A, typename B>
    double share_ms(int runs, A without, B with) {
        std::vector<double> a, b, diff;
        for (int i = 0; i < runs; ++i) {
            a.push_back(frame_ms(i, without));
            b.push_back(frame_ms(i, with));
            diff.push_back(b.back() - a.back());
        }
        std::printf("  frames %.2f ms → %.2f ms (medians)\n", median(a), median(b));
        return median(diff);
    }

    // Where a board point shows in the window.
    ui::Point screen(float x, float y) {
        const canvas::BoardModel& m = board().model;
        canvas::Point o = m.surface_origin();
        return {o.x + m.pan().x + x * m.zoom(), o.y + m.pan().y + y * m.zoom()};
    }

    // A drag of the card at board point (400, 230) over `runs` pointer
    // moves, with the inspector shown or not: the median frame of the
    // moves (the test window draws each after its move; rendering paints
    // it) and, into `bars_ms`, what building the toolbar, the floating
    // bar and the menus cost in the middle of it. The move is undone.
    double drag_ms(int runs, bool inspector, std::vector<double>& bars_ms) {
        auto& tw = window->tw();
        window->change([&](app::AppWindow&, auto&) {
            board().model.close_menus();
            board().model.set_show_inspector(inspector);
            board().model.set_view({0, 0}, 1.0f);
        });
        tw.draw();
        tw.render();
        const ui::Point from = screen(400, 230);
        tw.mouse_down(from);
        std::vector<double> times;
        for (int i = 1; i <= runs; ++i) {
            auto start = Clock::now();
            tw.mouse_move({from.x + 3.0f * i, from.y + 2.0f * i}, ui::MouseButton::Left);
            tw.render();
            times.push_back(ms_since(start));
        }
        window->update([&](app::AppWindow& w, auto& cx) {
            auto start = Clock::now();
            auto toolbar = app::render_top_toolbar(w, board(), cx);
            auto bar = app::render_floating_selection_bar(board(), true, cx);
            auto menus = app::render_picker_overlays(w, board(), cx);
            bars_ms.push_back(ms_since(start));
        });
        tw.mouse_up({from.x + 3.0f * runs, from.y + 2.0f * runs});
        window->change([&](app::AppWindow&, auto&) { board().model.undo(); });
        tw.draw();
        return median(times);
    }

    // What the chrome adds to a drag frame: the inspector's share (drag
    // frames with it less frames without, measured in turn so that the
    // machine's load weighs on both alike) and building the rest of the
    // chrome, which both frames hold.
    double drag_share_ms(int rounds, int runs) {
        std::vector<double> without, with, diff, bars;
        for (int r = 0; r < rounds; ++r) {
            without.push_back(drag_ms(runs, false, bars));
            with.push_back(drag_ms(runs, true, bars));
            diff.push_back(with.back() - without.back());
        }
        std::printf("  drag frames %.2f ms → %.2f ms (medians); toolbar, bar and menus %.2f ms\n",
                    median(without), median(with), median(bars));
        return std::max(0.0, median(diff)) + median(bars);
    }

    double build_ms(int runs) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            window->update([&](app::AppWindow& w, auto& cx) {
                auto start = Clock::now();
                auto toolbar = app::render_top_toolbar(w, board(), cx);
                auto inspector = app::render_properties_panel(board(), true, cx);
                auto bar = app::render_floating_selection_bar(board(), true, cx);
                auto menus = app::render_picker_overlays(w, board(), cx);
                times.push_back(ms_since(start));
            });
        }
        return median(times);
    }
};

Bench* g_bench = nullptr;

void BM_ChromeBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_bench->build_ms(1));
}
BENCHMARK(BM_ChromeBuild)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    const bench::ScratchFolder scratch("canvas-chrome");
    const fs::path vault = scratch.path / "vault";
    if (!bench::mirror_vault(fs::canonical(*given), vault)) return 1;
    benchmark::Initialize(&argc, argv);
    Bench b;
    g_bench = &b;
    b.window = bench::BenchWindow::open(vault, {.home = scratch.path / "home",
                                                .today = {.year = 2025, .month = 1, .day = 1},
                                                .record_elements = false});
    if (!b.window) return 1;
    b.canvas_path = vault / "bench-chrome.canvas";
    bench::write_file(b.canvas_path, big_board());
    b.window->change([&](app::AppWindow& w, auto& cx) {
        app::open_file_by_path_internal(w, b.canvas_path, vault::NodeType::Canvas, cx);
    });
    b.window->tw().draw();
    std::printf("board: %zu cards, %zu connectors\n", b.board().model.document().nodes.size(),
                b.board().model.document().edges.size());

    auto hidden = [](canvas::BoardModel& m) {
        m.close_menus();
        m.set_show_inspector(false);
    };
    auto inspector = [](canvas::BoardModel& m) {
        m.close_menus();
        m.set_show_inspector(true);
    };
    auto library = [](canvas::BoardModel& m) {
        m.set_show_inspector(true);
        if (!m.menus().asset_library_open) m.toggle_menu(canvas::BoardMenu::AssetLibrary);
    };
    std::printf("the inspector with its list of every connector:\n");
    const double inspector_share = b.share_ms(40, hidden, inspector);
    std::printf("the asset library over it:\n");
    const double library_share = b.share_ms(40, inspector, library);
    std::printf("the chrome while a card is dragged:\n");
    const double drag_share = b.drag_share_ms(6, 10);
    benchmark::RunSpecifiedBenchmarks();
    const double build = b.build_ms(30);

    bench::print_goal("canvas_chrome_inspector_share_10k", std::max(0.0, inspector_share), "ms", 2);
    // Not one of the chrome's goals: shown to follow what the library's
    // shadow costs.
    std::printf("asset library share of a frame: %.2f ms\n", std::max(0.0, library_share));
    bench::print_goal("canvas_chrome_build_10k", build, "ms", 2);
    bench::print_goal("canvas_chrome_drag_share_10k", drag_share, "ms", 2);
    benchmark::Shutdown();
    return 0;
}
