// Moving through a vault (the only argument): a keystroke in the search
// dialog (the query, its results and the next frame), linking every
// unlinked mention of a commonly named note, and filling the hover card of
// a 1 MB note. The vault is mirrored with hard links into a temporary
// folder, where the measured notes are added; the vault itself is not
// touched. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;

constexpr const char* kCommon = "Common Topic";
constexpr const char* kBig = "Big Hover Note";
constexpr int kMentionNotes = 400;
constexpr size_t kBigBytes = 1 << 20;
// Each keystroke grows or shrinks the query by one letter.
constexpr const char* kQueries[] = {"p", "pr", "pro", "proj", "proje", "proj", "pro", "pr"};

using bench::median_ms;
using bench::write_file;

bool build_fixture(const fs::path& source, const fs::path& out) {
    if (!bench::mirror_vault(source, out)) return false;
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

}  // namespace

int main(int argc, char** argv) {
    auto source = bench::vault_argument(argc, argv);
    if (!source) return 2;
    benchmark::Initialize(&argc, argv);

    const fs::path work = fs::temp_directory_path() / "ombrix-bench-navigation";
    const fs::path vault_dir = work / "vault";
    if (!build_fixture(*source, vault_dir)) return 1;

    auto window = bench::BenchWindow::open(vault_dir, {.home = work / "home"});
    if (!window) return 1;
    ui::TestWindow& tw = window->tw();
    const app::AppWindow& w = window->state();
    size_t notes = 0;
    for (const auto& file : w.vault.collect_files())
        if (file.node_type == vault::NodeType::Markdown) ++notes;

    // The search dialog, full text, grouped.
    window->update([](app::AppWindow& win, auto& cx) {
        win.search->search_file_names_only = false;
        win.search->search_grouped = true;
        app::open_search_modal_with_query(win, "", std::nullopt, nullptr, cx);
    });
    tw.draw();
    size_t query = 0;
    size_t last_hits = 0;
    g_window = &tw;
    g_keystroke = [&] {
        const char* text = kQueries[query++ % std::size(kQueries)];
        window->update([&](app::AppWindow& win, auto& cx) {
            win.update_editor(
                win.search->search_input, cx.app(),
                [&](app::MarkdownEditor& e, app::EditorContext& ecx) { e.set_content(text, ecx); });
            app::refresh_search_results(win, cx);
        });
        tw.draw();
        last_hits = w.search->search_hits.size();
    };
    double keystroke = median_ms(25, g_keystroke);
    window->update([](app::AppWindow& win, auto&) { win.search->search_modal_open = false; });
    tw.draw();

    // The hover card of a 1 MB note.
    window->update([&](app::AppWindow& win, auto& cx) {
        app::open_note(win, vault_dir / (std::string(kCommon) + ".md"), cx);
    });
    g_hover = [&] {
        window->update([](app::AppWindow& win, auto& cx) {
            win.nav->hover_preview.reset();
            app::show_hover_preview(win, kBig, cx);
        });
    };
    double hover = median_ms(25, g_hover);
    size_t hover_words = w.nav->hover_preview ? w.nav->hover_preview->word_count : 0;

    // Linking all unlinked mentions of the open note's name: each run links
    // the next batch of notes that still mention it.
    size_t linked_before = 0;
    double link_all = median_ms(5, [&] {
        window->update(
            [](app::AppWindow& win, auto& cx) { app::convert_all_unlinked_mentions(win, cx); });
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
