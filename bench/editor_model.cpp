// The editor model's edit-and-undo step on a large note, and the memory its
// undo history holds after many small edits.
//
//   build/bench/editor_model            (generates a 1 MB note)
//   build/bench/editor_model NOTE.md    (uses that note instead)
#include <benchmark/benchmark.h>

#include "note_argument.hpp"

#include <cstdio>
#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "ombrix/core/file_io.hpp"

namespace {

using ombrix::app::EditorContext;
using ombrix::app::MarkdownEditor;
using ombrix::app::MarkdownEditorEvent;

// An owner that keeps the last event, as the window keeps the last text.
class KeepingContext : public EditorContext {
public:
    // Each event replaces the one before, so however many edits run, at most one event's data
    // stays alive here.
    void emit(MarkdownEditorEvent event) override { last = std::move(event); }
    void notify() override {}
    MarkdownEditorEvent last = MarkdownEditorEvent::Submitted{};
};

// Empty until main fills it; the report and both benchmarks build their editors from it.
std::string& note_text() {
    static std::string text;
    return text;
}

// Cycles through the five lines and appends them whole, so no multi-byte character is cut and the
// result passes `bytes` by less than one line.
std::string make_note(size_t bytes) {
    std::string out;
    const char* lines[] = {
        "# Heading with 中文 and [[Wiki Link]]\n",
        "Plain text of a paragraph that runs on for a while, with **bold** and `code`.\n",
        "- [ ] a task line #tag with emoji 👍🏽\n",
        "| col | 列 |\n",
        "\n",
    };
    size_t i = 0;
    while (out.size() < bytes) out += lines[i++ % 5];
    return out;
}

// The undo takes the inserted character out again, so `at` stays valid and each iteration meets a
// note of the same size.
void BM_InsertAndUndo(benchmark::State& state) {
    KeepingContext cx;
    MarkdownEditor editor(note_text());
    // Half the byte count can land inside a multi-byte character such as 中, so the offset is
    // snapped before it is used for an edit.
    size_t at = ombrix::app::snap_offset(editor.content(), editor.content().size() / 2);
    for (auto _ : state) {
        editor.apply_text_edit(at, at, "x", cx);
        editor.undo(cx);
    }
    benchmark::DoNotOptimize(editor.content().data());
}
BENCHMARK(BM_InsertAndUndo)->Unit(benchmark::kMicrosecond);

void BM_TypeCharacterWithFullHistory(benchmark::State& state) {
    KeepingContext cx;
    MarkdownEditor editor(note_text());
    size_t at = ombrix::app::snap_offset(editor.content(), editor.content().size() / 3);
    // Fills the history before timing starts: each "y" is one byte, so at + i is the place just
    // after the previous one.
    for (int i = 0; i < 200; ++i) editor.apply_text_edit(at + i, at + i, "y", cx);
    for (auto _ : state) {
        size_t c = editor.cursor();
        editor.apply_text_edit(c, c, "z", cx);
        // Keeps the note near its starting size. The 200 characters typed above count too, so the
        // first reset comes after 3,801 timed ones (200 + 3,801 > 4,000); it runs with the timer
        // paused.
        if (editor.content().size() > note_text().size() + 4000) {
            state.PauseTiming();
            editor.set_content(note_text(), cx);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TypeCharacterWithFullHistory)->Unit(benchmark::kMicrosecond);

void report_history_memory() {
    KeepingContext cx;
    MarkdownEditor editor(note_text());
    for (size_t i = 0; i < 200; ++i) {
        // Scatters the edits instead of typing in a run: on the generated note i = 1 gives byte
        // 104,729, and i = 11 is the first to wrap round to the start.
        size_t at =
            ombrix::app::snap_offset(editor.content(), (i * 104729) % editor.content().size());
        editor.apply_text_edit(at, at, "x", cx);
    }
    std::printf("note size: %zu bytes\n", note_text().size());
    std::printf("undo steps after 200 single-character edits: %zu\n",
                editor.history().undo_count());
    std::printf("undo history memory: %zu bytes (%.3f MB)\n", editor.history().memory_bytes(),
                static_cast<double>(editor.history().memory_bytes()) / (1024.0 * 1024.0));
}

}  // namespace

int main(int argc, char** argv) {
    auto given = ombrix::bench::take_note_argument(argc, argv);
    // Has to come before the report and the benchmarks, which read this text.
    note_text() = given ? std::move(*given) : make_note(1 << 20);
    report_history_memory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
