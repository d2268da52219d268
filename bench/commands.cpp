// The command palette over a vault (the only argument): filtering the 91
// commands for one query, and one keystroke in the open palette with the
// frame that shows its rows, with eleven of the vault's notes open in tabs;
// then one keystroke in the search dialog (the notes' text) and in the file
// finder (file names), each searching the vault and drawing the dialog's
// new rows. The window works on a hard-link mirror of the vault in a scratch
// folder of its own, removed at the end. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "commands/command_filter.hpp"
#include "main/allocator.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/palette/palette_ops.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;

// What a user types, one keystroke at a time.
constexpr std::array<std::string_view, 8> kTyped{"t",      "to",      "tog",    "togg",
                                                 "toggle", "toggle ", "ctrl+s", ""};
// A word of the notes' text, and a note's name.
constexpr std::array<std::string_view, 8> kSearched{"g",     "ga",     "gar",      "gard",
                                                    "garde", "garden", "garden r", ""};
constexpr std::array<std::string_view, 8> kFileNames{"N",     "No",     "Not",     "Note",
                                                     "Note ", "Note 0", "Note 01", ""};

using bench::median_ms;

// Tabs open while typing, as a user working in a vault has them.
constexpr size_t kOpenTabs = 11;

// The first `count` notes of the vault's top folder by name.
std::vector<fs::path> notes_to_open(const fs::path& vault, size_t count) {
    std::vector<fs::path> notes;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(vault, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".md")
            notes.push_back(entry.path());
    }
    std::sort(notes.begin(), notes.end());
    if (notes.size() > count) notes.resize(count);
    return notes;
}

void BM_FilterCommands(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        auto rows = app::filter_palette_commands(kTyped[i++ % kTyped.size()], "zh-CN", {});
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_FilterCommands)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The heap set up as the program sets it up before opening a vault.
    app::configure_allocator();
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    const bench::ScratchFolder scratch("commands");
    const fs::path vault = scratch.path / "vault";
    if (!bench::mirror_vault(fs::canonical(*given), vault)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The program's window keeps no element records; only tests ask for them.
    auto window = bench::BenchWindow::open(vault, {.home = scratch.path / "home",
                                                   .today = {.year = 2025, .month = 1, .day = 1},
                                                   .record_elements = false});
    if (!window) return 1;
    ui::TestWindow& tw = window->tw();
    const std::vector<fs::path> tabs = notes_to_open(vault, kOpenTabs);
    for (const fs::path& note : tabs) window->open_note(note);
    window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
        app::open_command_palette(w, &tw.window(), cx);
    });
    tw.draw();

    // One keystroke: the input's text changes, the palette filters the
    // registry and the window draws the new rows.
    auto keystroke = [&](int i) {
        window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            w.update_editor(w.command_palette->palette_input, cx.app(),
                            [&](app::MarkdownEditor& e, app::EditorContext& ecx) {
                                e.set_content(kTyped[static_cast<size_t>(i) % kTyped.size()], ecx);
                            });
            // What the input's edit event does.
            app::palette_text_edited(w, cx);
        });
        tw.draw();
    };
    for (int i = 0; i < 16; ++i) keystroke(i);  // warm caches
    int typed = 0;
    const double with_frame = median_ms(200, [&] { keystroke(typed++); });
    // A frame with nothing changed: what the kept parts of the window cost.
    const double idle_frame = median_ms(200, [&] { tw.window().draw(); });
    // The window notified with nothing changed: every part drawn again.
    const double whole_frame = median_ms(200, [&] {
        window->update([&](app::AppWindow&, ui::Context<app::AppWindow>& cx) { cx.notify(); });
        tw.draw();
    });
    size_t filtered = 0;
    const double filter_only = median_ms(200, [&] {
        auto rows = app::filter_palette_commands(kTyped[filtered++ % kTyped.size()], "zh-CN", {});
        benchmark::DoNotOptimize(rows.size());
    });

    // One keystroke in the search dialog: the input's text changes, the
    // vault is searched and the window draws the dialog's new rows.
    struct SearchKeystroke {
        double with_frame = 0;
        double search_only = 0;
        size_t hits = 0;
    };
    auto time_search = [&](bool file_names_only, const auto& typed) {
        window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            w.search->search_file_names_only = file_names_only;
            w.search->search_grouped = !file_names_only;
            app::open_search_modal_with_query(w, "", std::nullopt, &tw.window(), cx);
        });
        tw.draw();
        size_t next = 0;
        auto type_next = [&](auto&& after_edit) {
            window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
                w.update_editor(w.search->search_input, cx.app(),
                                [&](app::MarkdownEditor& e, app::EditorContext& ecx) {
                                    e.set_content(typed[next++ % typed.size()], ecx);
                                });
                after_edit(w, cx);
            });
        };
        auto keystroke = [&] {
            // What the input's edit event does.
            type_next([](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
                app::search_text_edited(w, cx);
            });
            tw.draw();
        };
        for (int i = 0; i < 16; ++i) keystroke();  // warm caches
        SearchKeystroke out;
        out.with_frame = median_ms(200, keystroke);
        out.search_only = median_ms(200, [&] {
            type_next([](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
                app::refresh_search_results(w, cx);
            });
        });
        tw.draw();
        out.hits = window->state().search->search_hits.size();
        return out;
    };
    const SearchKeystroke text_search = time_search(false, kSearched);
    const SearchKeystroke file_finder = time_search(true, kFileNames);

    std::printf("palette filter alone: %.3f ms\n", filter_only);
    std::printf("window frame with the palette open and nothing changed: %.3f ms\n", idle_frame);
    std::printf("window frame with the palette open, every part drawn again: %.3f ms\n",
                whole_frame);
    std::printf("tabs open: %zu\n", tabs.size());
    std::printf("search dialog, the vault's search alone: %.3f ms (%zu hits at the end)\n",
                text_search.search_only, text_search.hits);
    std::printf("file finder, the vault's search alone: %.3f ms (%zu hits at the end)\n",
                file_finder.search_only, file_finder.hits);
    // Keystrokes in the search dialog and the file finder have no target of
    // their own yet; they are shown beside the palette's to compare.
    std::printf("search dialog keystroke with its frame: %.3f ms\n", text_search.with_frame);
    std::printf("file finder keystroke with its frame: %.3f ms\n", file_finder.with_frame);
    std::printf("goal palette_keystroke: %.3f ms (target < 0.3 ms)\n", with_frame);
    benchmark::Shutdown();
    return 0;
}
