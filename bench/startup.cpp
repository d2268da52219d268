// Start-up of the window over a vault (the only argument), in the program's
// order (the vault opened beside the UI kit's set-up): the time from
// entering the program to the first painted frame of the real window, and
// to the link graph landing from the background pool after it, then the
// frame time of the idle window. The window works on a hard-link mirror of
// the vault in a scratch folder of its own, removed at the end.
// Run under a display (xvfb-run) or with QT_QPA_PLATFORM=offscreen. Set
// OMBRIX_BENCH_SCREENSHOT to a PNG path to keep what the first frame showed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "main/allocator.hpp"
#include "ombrix/ui/native_window.hpp"
#include "ui/vault_session/vault_opening.hpp"
#include "window_bench.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

fs::path g_vault;
fs::path g_home;

// The Markdown notes under `node`; the goal's target depends on it.
size_t count_notes(const vault::FileTreeNode& node) {
    size_t n = node.node_type == vault::NodeType::Markdown ? 1 : 0;
    for (const auto& child : node.children) n += count_notes(child);
    return n;
}

app::AppEnvironment bench_env(const fs::path& home) {
    return bench::window_environment(home, {.year = 2025, .month = 1, .day = 1});
}

void BM_IdleFrame(benchmark::State& state) {
    auto window = bench::BenchWindow::open(
        g_vault, {.home = g_home, .today = {.year = 2025, .month = 1, .day = 1}});
    if (!window) {
        state.SkipWithError("vault did not open");
        return;
    }
    for (auto _ : state) {
        window->frame();
        benchmark::DoNotOptimize(window->tw().window().frame_count());
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    const bench::ScratchFolder scratch("startup");
    g_vault = scratch.path / "vault";
    g_home = scratch.path / "home";
    if (!bench::mirror_vault(fs::canonical(*given), g_vault)) return 1;
    fs::create_directories(g_home);
    // The mirror is the benchmark's own set-up: the clock starts after it,
    // where the program enters.
    auto started = Clock::now();
    ombrix::app::configure_allocator();

    {
        // As the program starts: the vault is scanned while the UI kit is
        // set up.
        app::VaultOpening opening(g_vault);
        ui::App app;
        ui::QtPlatform platform(app);
        auto window = app::open_window_on(app, opening.take(), bench_env(g_home));
        if (!window) {
            std::fprintf(stderr, "Failed to open vault: %s\n",
                         window.error().full_message().c_str());
            return 1;
        }
        auto built = Clock::now();
        ui::WindowOptions options;
        options.title = "Ombrix | 极速个人知识库";
        ui::NativeWindow native(app, *window, options);
        native.show();
        std::optional<Clock::time_point> first_frame;
        std::optional<Clock::time_point> index_landed;
        auto watch = app.interval(std::chrono::milliseconds(1), [&](ui::App& a) {
            if (!first_frame && native.window().frame_count() > 0) {
                first_frame = Clock::now();
                if (const char* shot = std::getenv("OMBRIX_BENCH_SCREENSHOT"))
                    (void)native.save_screenshot(shot);
            }
            // The link graph and note cache come after the first frame.
            if (first_frame && !index_landed && !window->read(a).graph.index_pending())
                index_landed = Clock::now();
            if (first_frame && index_landed) a.quit();
        });
        platform.run();
        auto ms = [&](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - started).count();
        };
        const app::AppWindow& shown = window->read(app);
        const size_t notes = count_notes(shown.vault.tree());
        std::printf("notes in the vault: %zu, nodes in link graph: %zu\n", notes,
                    shown.graph.node_count());
        std::printf("window object built: %.1f ms after start\n", ms(built));
        // The goal: 200 ms on a vault of up to 30,000 notes, 500 ms on 100,000.
        const int target_ms = notes <= 30'000 ? 200 : 500;
        if (index_landed)
            std::printf("vault index landed: %.1f ms after start\n", ms(*index_landed));
        if (first_frame) {
            std::printf("first painted frame: %.1f ms after start\n", ms(*first_frame));
            std::printf("goal startup_first_frame: %.1f ms (target < %d ms)\n", ms(*first_frame),
                        target_ms);
        }
        std::fflush(stdout);
    }

    --argc;
    ++argv;
    argv[0] = argv[-1];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
