// Frame time of the UI kit's sample view (header, sidebar, text input,
// 10,000-row list, Bézier canvas) at 1280×820, offscreen: build the element
// tree, lay it out, paint the scene and rasterise it with QPainter.
//   full frame     — everything rebuilt and repainted
//   one change     — one character typed into the input: the tree is
//                    rebuilt and laid out, only the changed area repainted
//   hover change   — the pointer moves onto a button with a hover style
//   scroll         — a wheel step over the 10,000-row list, its overlay
//                    scrollbar shown and fading by the app's clock
// and the program's whole window over a vault (the demo vault, or the
// folder given as the only argument):
//   idle window    — a frame with nothing changed: the window's kept parts
//                    put back
//   window drawn   — the window notified with nothing changed: every part
//                    built, laid out and painted again

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ombrix/ui/sample_view.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"
#include "window_bench.hpp"

using namespace ombrix::ui;

namespace {

struct Bench {
    App app{App::Options{.manual_clock = true}};
    Entity<SampleView> view;
    std::unique_ptr<TestWindow> window;

    Bench() {
        bind_sample_keys(app);
        view = make_sample_view(app);
        window = std::make_unique<TestWindow>(app, view, Size{1280, 820});
        window->window().set_record_elements(false);
        window->draw();
        window->render(true);
        // Focus the input so typing goes there.
        auto input = view.read(app).input;
        input.read(app).focus_handle().focus(window->window());
        window->draw();
        window->render();
        app.run_pending();
    }

    void full_frame() {
        window->draw();
        window->render(true);
        app.run_pending();
    }

    // The window width changes each frame, so the whole tree is laid out
    // again (shaped text stays cached).
    void relayout(int i) {
        window->window().resize({(i % 2) ? 1280.0f : 1279.0f, 820}, 1);
        window->draw();
        window->render(true);
        app.run_pending();
    }

    void build_only() {
        window->draw();
        app.run_pending();
    }

    void typed_char(int i) {
        char c = (i % 2) ? 'a' : 'b';
        Keystroke k{{}, std::string(1, c), std::string(1, c)};
        window->window().dispatch_key_down({k, false});
        window->draw();
        window->render();
        app.run_pending();
        if (i % 40 == 39) {  // keep the text short
            view.read(app).input.update(app, [](SampleInput& s, Context<SampleInput>& cx) {
                s.set_text("");
                cx.notify();
            });
        }
    }

    // The pointer rests over the list and the wheel turns: the list moves
    // and its scrollbar is drawn; every 20 steps the clock runs past the
    // scrollbar's fade.
    void scrolled(int i) {
        Point over_list{700, 300};
        window->window().dispatch_mouse_move({over_list, std::nullopt, {}});
        window->window().dispatch_scroll_wheel(
            {over_list, ScrollDelta{ScrollDelta::Unit::Pixels, {0, (i % 2) ? 60.0f : -40.0f}}, {}});
        window->draw();
        window->render();
        if (i % 20 == 19) app.advance_clock(std::chrono::seconds(2));
        app.run_pending();
    }

    void hover(int i) {
        window->window().dispatch_mouse_move(
            {(i % 2) ? Point{1160, 20} : Point{900, 20}, std::nullopt, {}});
        window->draw();
        window->render();
        app.run_pending();
    }
};

template <typename F>
double median_ms(int n, F&& f) {
    std::vector<double> t;
    t.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto a = std::chrono::steady_clock::now();
        f(i);
        auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

Bench& bench() {
    static Bench b;
    return b;
}

void BM_FullFrame(benchmark::State& state) {
    for (auto _ : state) bench().full_frame();
}
void BM_OneElementChanged(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) bench().typed_char(i++);
}
void BM_HoverChanged(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) bench().hover(i++);
}

BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneElementChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverChanged)->Unit(benchmark::kMillisecond);

}  // namespace

// A first frame from nothing: no cached layout or shaped text.
double cold_frame_ms() {
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        App app(App::Options{.manual_clock = true});
        bind_sample_keys(app);
        auto view = make_sample_view(app);
        auto a = std::chrono::steady_clock::now();
        TestWindow w(app, view, Size{1280, 820});
        w.render(true);
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                        .count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

struct WindowFrames {
    double idle_ms = 0;
    double drawn_ms = 0;
};

// The program's window over a hard-link copy of `vault` (its state file is
// written there, not in the given folder), offscreen at 1280×820.
std::optional<WindowFrames> window_frames(const std::filesystem::path& vault) {
    namespace fs = std::filesystem;
    namespace bench = ombrix::bench;
    const fs::path scratch = fs::temp_directory_path() / "ombrix-bench-ui-frame";
    if (!bench::mirror_vault(vault, scratch / "vault")) return std::nullopt;
    WindowFrames out;
    {
        auto window = bench::BenchWindow::open(
            scratch / "vault", {.home = scratch / "home", .record_elements = false});
        if (!window) return std::nullopt;
        TestWindow& tw = window->tw();
        for (int i = 0; i < 20; ++i) tw.window().draw();
        out.idle_ms = bench::median_ms(200, [&] { tw.window().draw(); });
        out.drawn_ms = bench::median_ms(200, [&] {
            window->update(
                [](ombrix::app::AppWindow&, Context<ombrix::app::AppWindow>& cx) { cx.notify(); });
            tw.draw();
        });
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return out;
}

int main(int argc, char** argv) {
    std::filesystem::path vault = OMBRIX_DEMO_VAULT;
    if (argc >= 2 && argv[1][0] != '-') {
        vault = argv[1];
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    auto window = window_frames(vault);
    if (!window) return 1;
    double cold = cold_frame_ms();
    Bench& b = bench();
    for (int i = 0; i < 20; ++i) b.full_frame();  // warm caches
    double full = median_ms(200, [&](int) { b.full_frame(); });
    double build = median_ms(200, [&](int) { b.build_only(); });
    double relayout = median_ms(200, [&](int i) { b.relayout(i); });
    b.window->window().resize({1280, 820}, 1);
    double typed = median_ms(200, [&](int i) { b.typed_char(i); });
    double hover = median_ms(200, [&](int i) { b.hover(i); });
    double scroll = median_ms(200, [&](int i) { b.scrolled(i); });
    std::printf(
        "ui_frame 1280x820: median full frame %.3f ms (of which build, layout and scene %.3f ms), "
        "full frame with a new layout %.3f ms, one element changed %.3f ms, hover change %.3f ms; "
        "first frame from cold caches %.3f ms\n",
        full, build, relayout, typed, hover, cold);
    std::printf(
        "window over %s: frame with nothing changed %.3f ms, every part drawn again %.3f ms\n",
        vault.c_str(), window->idle_ms, window->drawn_ms);
    std::printf("goal ui_frame_full: %.3f ms (target < 16 ms)\n", full);
    std::printf("goal ui_frame_one_change: %.3f ms (target < 8 ms)\n", typed);
    std::printf("goal ui_frame_hover: %.3f ms (target < 8 ms)\n", hover);
    std::printf("goal ui_frame_scroll_with_scrollbar: %.3f ms (target < 8 ms)\n", scroll);
    std::printf("goal ui_frame_idle_window: %.3f ms (target < 0.5 ms)\n", window->idle_ms);
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
