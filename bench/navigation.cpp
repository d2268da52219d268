// Moving through a vault (the only argument): a keystroke in the search
// dialog (the query, its results and the next frame), linking every
// unlinked mention of a commonly named note, and filling the hover card of
// a 1 MB note. The vault is mirrored with hard links into a temporary
// folder, where the measured notes are added; the vault itself is not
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
#include "ui/search/search_ops.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

constexpr const char* kCommon = "Common Topic";
constexpr const char* kBig = "Big Hover Note";
constexpr int kMentionNotes = 400;
constexpr size_t kBigBytes = 1 << 20;
// Each keystroke grows or shrinks the query by one letter.
constexpr const char* kQueries[] = {"p", "pr", "pro", "proj", "proje", "proj", "pro", "pr"};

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

bool build_fixture(const fs::path& source, const fs::path& out) {
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out.parent_path(), ec);
    fs::copy(source, out, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
        std::fprintf(stderr, "Failed to mirror %s: %s\n", source.c_str(), ec.message().c_str());
        return false;
    }
    write_file(out / (std::string(kCommon) + ".md"), fmt::format("# {}\n\nThe hub.\n", kCommon));
    for (int i = 0; i < kMentionNotes; ++i) {
        write_file(out / "_mentions" / fmt::format("Mentioner {:03}.md", i),
                   fmt::format("# Mentioner {}\n\nWe talked about {} today.\n", i, kCommon));
    }
    std::string big = fmt::format("# {}\n\n", kBig);
    while (big.size() < kBigBytes) big += "Lorem ipsum dolor sit amet, consectetur adipiscing. ";
    write_file(out / (std::string(kBig) + ".md"), big);
    return true;
}

ui::TestWindow* g_window = nullptr;
std::function<void()> g_keystroke;
std::function<void()> g_hover;

void BM_SearchKeystroke(benchmark::State& state) {
    for (auto _ : state) g_keystroke();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_HoverCard(benchmark::State& state) {
    for (auto _ : state) g_hover();
}
BENCHMARK(BM_HoverCard)->Unit(benchmark::kMillisecond);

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

    const fs::path work = fs::temp_directory_path() / "ombrix-bench-navigation";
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
    const app::AppWindow& w = window->read(app);
    size_t notes = 0;
    for (const auto& file : w.vault.collect_files())
        if (file.node_type == vault::NodeType::Markdown) ++notes;

    // The search dialog, full text, grouped.
    update([](app::AppWindow& win, auto& cx) {
        win.search.search_file_names_only = false;
        win.search.search_grouped = true;
        app::open_search_modal_with_query(win, "", std::nullopt, nullptr, cx);
    });
    tw.draw();
    size_t query = 0;
    size_t last_hits = 0;
    g_window = &tw;
    g_keystroke = [&] {
        const char* text = kQueries[query++ % std::size(kQueries)];
        update([&](app::AppWindow& win, auto& cx) {
            win.update_editor(
                win.search.search_input, cx.app(),
                [&](app::MarkdownEditor& e, app::EditorContext& ecx) { e.set_content(text, ecx); });
            app::refresh_search_results(win, cx);
        });
        tw.draw();
        last_hits = w.search.search_hits.size();
    };
    double keystroke = median_ms(25, g_keystroke);
    update([](app::AppWindow& win, auto&) { win.search.search_modal_open = false; });
    tw.draw();

    // The hover card of a 1 MB note.
    update([&](app::AppWindow& win, auto& cx) {
        app::open_note(win, vault_dir / (std::string(kCommon) + ".md"), cx);
    });
    g_hover = [&] {
        update([](app::AppWindow& win, auto& cx) {
            win.nav.hover_preview.reset();
            app::show_hover_preview(win, kBig, cx);
        });
    };
    double hover = median_ms(25, g_hover);
    size_t hover_words = w.nav.hover_preview ? w.nav.hover_preview->word_count : 0;

    // Linking all unlinked mentions of the open note's name: each run links
    // the next batch of notes that still mention it.
    size_t linked_before = 0;
    double link_all = median_ms(5, [&] {
        update([](app::AppWindow& win, auto& cx) { app::convert_all_unlinked_mentions(win, cx); });
    });
    for (int i = 0; i < kMentionNotes; ++i) {
        std::ifstream in(vault_dir / "_mentions" / fmt::format("Mentioner {:03}.md", i));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find(fmt::format("[[{}]]", kCommon)) != std::string::npos) ++linked_before;
    }

    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "%zu notes; last query listed %zu hits; hover card of %zu words; %zu notes linked\n", notes,
        last_hits, hover_words, linked_before);
    std::printf("goal search_dialog_keystroke: %.2f ms (target < 60 ms)\n", keystroke);
    std::printf("goal link_all_mentions: %.3f s (target < 1 s)\n", link_all / 1000.0);
    std::printf("goal hover_card_1mb: %.2f ms (target < 5 ms)\n", hover);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
