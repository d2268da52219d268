// The right sidebar's Links tab over a vault (the only argument): loading
// the tab's data (the backlink and unlinked-mention scans) and drawing the
// tab while it shows a note with 200 outgoing links (a quarter of them to
// notes that do not exist) and 500 backlinks. The tab's drawing is what it
// adds to a frame of the whole window: a frame with the tab less a frame
// with the sidebar closed.
// The vault is mirrored with hard links into a temporary folder, where the
// hub note and its linking notes are added; the vault itself is not
// touched. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "window_bench_env.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

constexpr const char* kHub = "Sidebar Hub";
constexpr int kOutgoing = 200;
constexpr int kMissingOutgoing = 50;
constexpr int kBacklinks = 500;
constexpr int kPlainMentions = 30;

// Median wall time of `runs` calls, in milliseconds.
double median_ms(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The vault mirrored with hard links, plus the hub note, its linkers and
// some notes that name it without a link.
bool build_fixture(const fs::path& source, const fs::path& out) {
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out.parent_path(), ec);
    fs::copy(source, out, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
        std::fprintf(stderr, "Failed to mirror %s: %s\n", source.c_str(), ec.message().c_str());
        return false;
    }
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(out, ec);
         it != fs::recursive_directory_iterator() &&
         names.size() < static_cast<size_t>(kOutgoing - kMissingOutgoing);
         ++it) {
        if (it->is_regular_file() && it->path().extension() == ".md" &&
            it->path().string().find("/.") == std::string::npos)
            names.push_back(it->path().stem().string());
    }
    std::string hub = fmt::format("# {}\n\n", kHub);
    for (const auto& name : names) hub += fmt::format("- [[{}]]\n", name);
    for (int i = 0; static_cast<int>(names.size()) + i < kOutgoing; ++i)
        hub += fmt::format("- [[Missing Target {}]]\n", i);
    write_file(out / (std::string(kHub) + ".md"), hub);
    for (int i = 0; i < kBacklinks; ++i) {
        write_file(out / "_hub_linkers" / fmt::format("Hub Linker {:03}.md", i),
                   fmt::format("# Linker {}\n\nSee [[{}]] for the overview.\n", i, kHub));
    }
    for (int i = 0; i < kPlainMentions; ++i) {
        write_file(out / "_hub_mentions" / fmt::format("Hub Mention {:03}.md", i),
                   fmt::format("# Mention {}\n\nThe {} lists everything.\n", i, kHub));
    }
    return true;
}

// The window under measurement, for the Google Benchmark cases.
ui::TestWindow* g_window = nullptr;
std::function<void()> g_load;

void BM_LinksDataLoad(benchmark::State& state) {
    for (auto _ : state) g_load();
}
BENCHMARK(BM_LinksDataLoad)->Unit(benchmark::kMillisecond);

void BM_LinksTabFrame(benchmark::State& state) {
    for (auto _ : state) {
        g_window->window().refresh();
        g_window->draw();
    }
}
BENCHMARK(BM_LinksTabFrame)->Unit(benchmark::kMillisecond);

app::AppEnvironment bench_env(const fs::path& home) {
    return bench::window_bench_env(home, {.year = 2026, .month = 3, .day = 1});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VAULT [benchmark flags]\n", argv[0]);
        return 2;
    }
    const fs::path source = argv[1];
    benchmark::Initialize(&argc, argv);

    const fs::path work = fs::temp_directory_path() / "ombrix-bench-right-sidebar";
    const fs::path vault_dir = work / "vault";
    if (!build_fixture(source, vault_dir)) return 1;

    ui::App app({.manual_clock = true});
    auto window = bench::open_bench_window(app, vault_dir, bench_env(work / "home"));
    if (!window) return 1;
    ui::TestWindow tw(app, *window, {1280, 820});
    tw.draw();
    tw.run_until_parked();  // the vault's index lands
    auto update = [&](const std::function<void(app::AppWindow&, ui::Context<app::AppWindow>&)>& f) {
        window->update(app, [&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) { f(w, cx); });
    };
    update([&](app::AppWindow& w, auto& cx) {
        w.chrome.right_sidebar_open = true;
        w.right_sidebar.right_panel_tab = app::RightPanelTab::Links;
        app::open_note(w, vault_dir / (std::string(kHub) + ".md"), cx);
    });
    tw.draw();

    const app::AppWindow& w = window->read(app);
    size_t backlinks = w.graph.get_backlinks(kHub).size();
    size_t outgoing = w.graph.get_forward_links(kHub).size();
    size_t mentions = w.right_sidebar.backlink_mentions.size();
    size_t unlinked = w.right_sidebar.unlinked_mentions.size();
    // The tab lists the missing targets (its rows near the viewport only).
    const auto& rows = w.right_sidebar.view_cache.links.outgoing;
    const bool lists_missing = std::any_of(rows.begin(), rows.end(), [](const auto& row) {
        return row.missing && row.name == "Missing Target 0";
    });
    if (backlinks != kBacklinks || outgoing != kOutgoing || !lists_missing ||
        !tw.find("backlink-mention-0")) {
        std::fprintf(stderr, "Fixture not as planned: %zu backlinks, %zu outgoing links\n",
                     backlinks, outgoing);
        return 1;
    }

    g_window = &tw;
    g_load = [&] {
        update([](app::AppWindow& win, auto&) { app::force_refresh_right_sidebar_data(win); });
    };
    double load = median_ms(15, g_load);
    double frame = median_ms(50, [&] {
        tw.window().refresh();
        tw.draw();
    });

    benchmark::RunSpecifiedBenchmarks();
    // The same frame without the sidebar, for comparison.
    update([](app::AppWindow& win, auto& cx) {
        win.chrome.right_sidebar_open = false;
        cx.notify();
    });
    tw.draw();
    double closed_frame = median_ms(50, [&] {
        tw.window().refresh();
        tw.draw();
    });
    // The tab's own share: what it adds to a frame of the whole window
    // (the rest of the window, here the hub note's preview, is measured by
    // its own features' benchmarks).
    std::printf("whole window frame: %.2f ms with the Links tab, %.2f ms with the sidebar closed\n",
                frame, closed_frame);
    std::printf(
        "Links tab of \"%s\": %zu backlinks (%zu mention lines), %zu outgoing links, "
        "%zu unlinked mentions\n",
        kHub, backlinks, mentions, outgoing, unlinked);
    std::printf("goal links_tab_frame: %.2f ms (target < 2 ms)\n",
                std::max(0.0, frame - closed_frame));
    std::printf("goal links_data_load: %.2f ms (target < 60 ms)\n", load);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
