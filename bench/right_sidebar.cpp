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
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/chrome/chrome_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;

constexpr const char* kHub = "Sidebar Hub";
constexpr int kOutgoing = 200;
constexpr int kMissingOutgoing = 50;
constexpr int kBacklinks = 500;
constexpr int kPlainMentions = 30;

using bench::median_ms;
using bench::write_file;

// The vault mirrored with hard links, plus the hub note, its linkers and
// some notes that name it without a link.
bool build_fixture(const fs::path& source, const fs::path& out) {
    if (!bench::mirror_vault(source, out)) return false;
    std::error_code ec;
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
bench::BenchWindow* g_window = nullptr;
std::function<void()> g_load;

void BM_LinksDataLoad(benchmark::State& state) {
    for (auto _ : state) g_load();
}
BENCHMARK(BM_LinksDataLoad)->Unit(benchmark::kMillisecond);

void BM_LinksTabFrame(benchmark::State& state) {
    for (auto _ : state) {
        g_window->frame();
    }
}
BENCHMARK(BM_LinksTabFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto source = bench::vault_argument(argc, argv);
    if (!source) return 2;
    benchmark::Initialize(&argc, argv);

    const fs::path work = fs::temp_directory_path() / "ombrix-bench-right-sidebar";
    const fs::path vault_dir = work / "vault";
    if (!build_fixture(*source, vault_dir)) return 1;

    auto window = bench::BenchWindow::open(vault_dir, {.home = work / "home"});
    if (!window) return 1;
    ui::TestWindow& tw = window->tw();
    window->update([&](app::AppWindow& w, auto& cx) {
        w.chrome->right_sidebar_open = true;
        w.right_sidebar->right_panel_tab = app::RightPanelTab::Links;
        app::open_note(w, vault_dir / (std::string(kHub) + ".md"), cx);
    });
    tw.draw();

    const app::AppWindow& w = window->state();
    size_t backlinks = w.graph.get_backlinks(kHub).size();
    size_t outgoing = w.graph.get_forward_links(kHub).size();
    size_t mentions = w.right_sidebar->backlink_mentions.size();
    size_t unlinked = w.right_sidebar->unlinked_mentions.size();
    // The tab lists the missing targets (its rows near the viewport only).
    const auto& rows = w.right_sidebar->view_cache.links.outgoing;
    const bool lists_missing = std::any_of(rows.begin(), rows.end(), [](const auto& row) {
        return row.missing && row.name == "Missing Target 0";
    });
    if (backlinks != kBacklinks || outgoing != kOutgoing || !lists_missing ||
        !tw.find("backlink-mention-0")) {
        std::fprintf(stderr, "Fixture not as planned: %zu backlinks, %zu outgoing links\n",
                     backlinks, outgoing);
        return 1;
    }

    g_window = window.get();
    g_load = [&] {
        window->update(
            [](app::AppWindow& win, auto&) { app::force_refresh_right_sidebar_data(win); });
    };
    double load = median_ms(15, g_load);
    double frame = window->frame_ms(50);

    benchmark::RunSpecifiedBenchmarks();
    // The same frame without the sidebar, for comparison.
    window->update([](app::AppWindow& win, auto& cx) {
        win.chrome->right_sidebar_open = false;
        cx.notify();
    });
    tw.draw();
    double closed_frame = window->frame_ms(50);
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
