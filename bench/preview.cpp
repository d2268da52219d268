// The preview page: opening a 1 MB note of about 20,000 blocks in the
// preview, redrawing it while scrolling, and the first frame of the demo
// vault's Welcome note. The only argument is the demo vault folder; the
// large note is generated into a temporary vault. Run with
// QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

fs::path g_demo_vault;

app::AppEnvironment bench_env(const fs::path& home) {
    app::AppEnvironment env;
    env.home = home;
    env.clock = core::fixed_date_provider({.year = 2025, .month = 1, .day = 1});
    return env;
}

// About 1 MB in about 20,000 blocks of every text kind.
std::string large_note() {
    std::string s;
    s.reserve(1 << 20);
    for (int k = 0; s.size() < (1u << 20); ++k) {
        switch (k % 10) {
            case 0:
                s += "## Section " + std::to_string(k) + "\n\n";
                break;
            case 1:
            case 2:
                s += "A paragraph with **bold**, `code` and a [[Link " + std::to_string(k) +
                     "]].\n\n";
                break;
            case 3:
                s += "- [ ] task number " + std::to_string(k) + "\n";
                break;
            case 4:
                s += "- bullet item " + std::to_string(k) + "\n";
                break;
            case 5:
                s += "> a quote line " + std::to_string(k) + "\n\n";
                break;
            case 6:
                s += "### Sub " + std::to_string(k) + "\n\n";
                break;
            default:
                s += "Plain text of block " + std::to_string(k) + " for reading.\n\n";
                break;
        }
    }
    return s;
}

struct Session {
    fs::path home = fs::temp_directory_path() / "ombrix-bench-preview-home";
    ui::App app{ui::App::Options{.manual_clock = true}};
    ui::Entity<app::AppWindow> window;
    std::unique_ptr<ui::TestWindow> tw;

    bool open(const fs::path& vault) {
        fs::create_directories(home);
        auto w = app::AppWindow::open(app, vault, bench_env(home));
        if (!w) return false;
        window = *w;
        // The graph board opens over the editor area on start; the preview
        // is what is measured here.
        window.update(app, [](app::AppWindow& aw, ui::Context<app::AppWindow>&) {
            aw.graph_view.show_graph_view = false;
        });
        tw = std::make_unique<ui::TestWindow>(app, window, ui::Size{1280, 820});
        tw->draw();
        return true;
    }
    // Opens `note` in the preview and draws; milliseconds to the frame.
    double open_in_preview(const fs::path& note) {
        auto start = Clock::now();
        window.update(app, [&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            app::open_note(w, note, cx);
            w.doc.is_editing = false;
        });
        tw->draw();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!tw->find("editor-preview-scroll")) {
            std::fprintf(stderr, "the preview of %s was not drawn\n", note.string().c_str());
        }
        return ms;
    }
};

fs::path large_vault() {
    fs::path dir = fs::temp_directory_path() / "ombrix-bench-preview-vault";
    fs::create_directories(dir);
    std::ofstream(dir / "Large.md", std::ios::binary) << large_note();
    std::ofstream(dir / "Small.md", std::ios::binary) << "# Small\n";
    return dir;
}

void BM_OpenLargeNoteInPreview(benchmark::State& state) {
    Session s;
    if (!s.open(large_vault())) return state.SkipWithError("vault did not open");
    for (auto _ : state) {
        s.open_in_preview(s.home.parent_path() / "ombrix-bench-preview-vault" / "Small.md");
        state.SetIterationTime(
            s.open_in_preview(s.home.parent_path() / "ombrix-bench-preview-vault" / "Large.md") /
            1000.0);
    }
}
BENCHMARK(BM_OpenLargeNoteInPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollLargeNoteFrame(benchmark::State& state) {
    Session s;
    fs::path vault = large_vault();
    if (!s.open(vault)) return state.SkipWithError("vault did not open");
    s.open_in_preview(vault / "Large.md");
    float step = 40;
    for (auto _ : state) {
        if (!s.tw->scroll("editor-preview-scroll", {0, step})) step = -step;
        s.tw->draw();
    }
}
BENCHMARK(BM_ScrollLargeNoteFrame)->Unit(benchmark::kMillisecond);

void BM_WelcomeFirstFrame(benchmark::State& state) {
    Session s;
    if (!s.open(g_demo_vault)) return state.SkipWithError("demo vault did not open");
    for (auto _ : state) {
        s.open_in_preview(g_demo_vault / "写作指南.md");  // leave the note
        state.SetIterationTime(s.open_in_preview(g_demo_vault / "Welcome.md") / 1000.0);
    }
}
BENCHMARK(BM_WelcomeFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The goals, measured once each and printed as goal lines.
void print_goals() {
    fs::path vault = large_vault();
    std::vector<double> open_ms, frame_ms, welcome_ms;
    {
        Session s;
        if (!s.open(vault)) return;
        for (int k = 0; k < 5; ++k) {
            s.open_in_preview(vault / "Small.md");
            open_ms.push_back(s.open_in_preview(vault / "Large.md"));
        }
        float step = 40;
        for (int k = 0; k < 60; ++k) {
            auto start = Clock::now();
            if (!s.tw->scroll("editor-preview-scroll", {0, step})) step = -step;
            s.tw->draw();
            frame_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    {
        Session s;
        if (!s.open(g_demo_vault)) return;
        for (int k = 0; k < 10; ++k) {
            s.open_in_preview(g_demo_vault / "写作指南.md");
            welcome_ms.push_back(s.open_in_preview(g_demo_vault / "Welcome.md"));
        }
    }
    std::printf("goal large_note_open_preview: %.1f ms (target < 100 ms)\n", median(open_ms));
    std::printf("goal large_note_scroll_frame: %.2f ms (target < 8 ms)\n", median(frame_ms));
    std::printf("goal welcome_first_frame: %.2f ms (target < 10 ms)\n", median(welcome_ms));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DEMO_VAULT [benchmark flags]\n", argv[0]);
        return 2;
    }
    g_demo_vault = argv[1];
    --argc;
    ++argv;
    argv[0] = argv[-1];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_goals();
    return 0;
}
