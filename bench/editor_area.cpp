// The editor area over a vault (the only argument), in the window with its
// frame drawn:
//   wikilink_prefix_frame — "[[" typed in a note: the candidates (note
//                           names, kept between keystrokes) and the frame
//   tag_prefix_frame      — " #" typed: the tag candidates and the frame
//   find_keystroke_1mb    — one character typed in a 1 MB note with the
//                           find bar open on a query with 10,000 matches:
//                           the search again, the highlights and the frame
// The window works on a hard-link mirror of the vault in a scratch folder of
// its own, with the benchmark's notes added in "_bench_editor_area"; the
// scratch folder is removed at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/inline_completion_ops.hpp"
#include "ui/find/find_ops.hpp"
#include "ui/find/find_state.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using bench::Clock;
using bench::ms_per_iteration;

fs::path g_vault;
fs::path g_dir;
fs::path g_home;

using bench::write_file;

// About 1 MB of text holding "needle" exactly `matches` times.
std::string needle_note(size_t bytes, size_t matches) {
    std::string text;
    const std::string filler = "Some words about the subject, with [[Links]] and #tags. ";
    size_t lines = matches;
    size_t line_bytes = bytes / lines;
    for (size_t i = 0; i < lines; ++i) {
        std::string line = "needle ";
        while (line.size() + filler.size() < line_bytes) line += filler;
        line += "\n";
        text += line;
    }
    return text;
}

// A window over the vault without element records, the clock at the first
// of January 2025.
std::unique_ptr<bench::BenchWindow> open_window() {
    return bench::BenchWindow::open(
        g_vault,
        {.home = g_home, .today = {.year = 2025, .month = 1, .day = 1}, .record_elements = false});
}

// Opens a note of the vault in the source editor, the caret at the end.
void edit(bench::BenchWindow& win, const fs::path& note) {
    win.open_note(note);
    win.update([&](app::AppWindow& w, auto& cx) {
        app::set_markdown_view_mode(w, true, false, nullptr, cx);
    });
    win.tw().draw();
}

// Types `text` at the caret as the keyboard would.
void type(bench::BenchWindow& win, std::string_view text) {
    win.update([&](app::AppWindow& w, auto& cx) {
        w.update_editor(w.doc->editor, cx.app(),
                        [&](app::MarkdownEditor& e, app::EditorContext& ecx) {
                            e.replace_text_in_range(std::nullopt, text, ecx);
                        });
    });
}

void set_text(bench::BenchWindow& win, const std::string& text) {
    win.update([&](app::AppWindow& w, auto& cx) {
        w.update_editor(
            w.doc->editor, cx.app(),
            [&](app::MarkdownEditor& e, app::EditorContext& ecx) { e.set_content(text, ecx); });
        app::refresh_autocomplete_state(w, cx);
    });
}

bool popup_open(bench::BenchWindow& win) {
    bool open = false;
    win.update([&](app::AppWindow& w, auto& cx) {
        open = w.doc->editor.entity.read(cx.app()).completion_active;
    });
    return open;
}

double g_link_ms = 0, g_tag_ms = 0, g_find_ms = 0;

// Types `prefix` after "Draft text " and draws; the note is put back
// between iterations, untimed.
double prefix_frame(benchmark::State& state, std::string_view prefix) {
    auto win = open_window();
    if (!win) {
        state.SkipWithError("vault did not open");
        return 0;
    }
    edit(*win, g_dir / "draft.md");
    const std::string base = "Draft text";
    // The first prefix makes the kept lists.
    set_text(*win, base);
    type(*win, prefix);
    win->tw().draw();
    if (!popup_open(*win)) {
        state.SkipWithError("no candidates");
        return 0;
    }
    Clock::duration total{};
    for (auto _ : state) {
        set_text(*win, base);
        win->tw().draw();
        auto start = Clock::now();
        type(*win, prefix);
        win->tw().draw();
        total += Clock::now() - start;
    }
    return ms_per_iteration(total, state.iterations());
}

void BM_WikiLinkPrefixFrame(benchmark::State& state) {
    g_link_ms = prefix_frame(state, " [[");
}
BENCHMARK(BM_WikiLinkPrefixFrame)->Unit(benchmark::kMillisecond);

void BM_TagPrefixFrame(benchmark::State& state) {
    g_tag_ms = prefix_frame(state, " #");
}
BENCHMARK(BM_TagPrefixFrame)->Unit(benchmark::kMillisecond);

void BM_FindKeystroke1MB(benchmark::State& state) {
    auto win = open_window();
    if (!win) return state.SkipWithError("vault did not open");
    edit(*win, g_dir / "needles.md");
    size_t matches = 0;
    win->update([&](app::AppWindow& w, auto& cx) {
        app::open_find_bar(w, nullptr, cx);
        w.update_editor(w.find->find_input, cx.app(),
                        [](app::MarkdownEditor& e, app::EditorContext& ecx) {
                            e.replace_text_in_range(std::nullopt, "needle", ecx);
                        });
    });
    win->update([&](app::AppWindow& w, auto&) { matches = w.find->find_matches.size(); });
    if (matches != 10000) return state.SkipWithError("the note does not hold 10,000 matches");
    win->tw().draw();
    size_t i = 0;
    g_find_ms = bench::time_each_iteration(state, [&] {
        type(*win, (i++ % 2) ? "a" : "b");
        win->tw().draw();
    });
}
BENCHMARK(BM_FindKeystroke1MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::ScratchFolder scratch("editor-area");
    // The window starts without the vault's state file.
    auto mirror = bench::mirror_vault_argument(argc, argv, scratch, bench::StateFile::Drop);
    if (!mirror) return 2;
    g_vault = mirror->vault;
    g_dir = g_vault / "_bench_editor_area";
    g_home = mirror->home;
    write_file(g_dir / "draft.md", "Draft text");
    write_file(g_dir / "needles.md", needle_note(1 << 20, 10000));
    bench::run_benchmarks(argc, argv);
    std::printf("goal wikilink_prefix_frame: %.2f ms (target < 8 ms)\n", g_link_ms);
    std::printf("goal tag_prefix_frame: %.2f ms (target < 8 ms)\n", g_tag_ms);
    std::printf("goal find_keystroke_1mb: %.2f ms (target < 4 ms)\n", g_find_ms);
    return 0;
}
