// PDF export of notes: the page layout and the SVG to PDF conversion.
//
//   pdf_export [benchmark flags]
//
// The notes are generated; no vault is needed.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "bench_support.hpp"
#include "ombrix/canvas/note_page.hpp"
#include "ombrix/canvas/svg_to_pdf.hpp"
#include "ombrix/markdown/document_tree.hpp"

namespace canvas = ombrix::canvas;
namespace md = ombrix::markdown;

namespace {

// Mixed Markdown of about `lines` lines with CJK text and characters
// that need escaping.
std::string make_note(size_t lines) {
    return ombrix::bench::mixed_note(lines, SIZE_MAX, "with <angle> & ampersand characters.");
}

struct Notes {
    md::DocumentTree a4;
    md::DocumentTree long_note;
};

Notes& notes() {
    static Notes n;
    return n;
}

void export_pdf(benchmark::State& state, const md::DocumentTree& note) {
    for (auto _ : state) {
        auto svg =
            canvas::markdown_blocks_to_svg("Benchmark", note.blocks, canvas::PageTheme::Dark);
        auto pdf = canvas::svg_to_pdf_bytes(svg);
        if (!pdf) state.SkipWithError(pdf.error().message().c_str());
        benchmark::DoNotOptimize(pdf);
    }
}

void BM_A4Page(benchmark::State& state) {
    export_pdf(state, notes().a4);
}

void BM_LongNote(benchmark::State& state) {
    export_pdf(state, notes().long_note);
}

}  // namespace

int main(int argc, char** argv) {
    // About 40 lines fill one A4 page.
    notes().a4 = md::DocumentTree::from_markdown(make_note(40));
    notes().long_note = md::DocumentTree::from_markdown(make_note(2000));
    // Font set-up happens once per process; keep it out of the figures.
    (void)canvas::svg_to_pdf_bytes(
        canvas::markdown_blocks_to_svg("warm-up", notes().a4.blocks, canvas::PageTheme::Light));

    benchmark::RegisterBenchmark("a4_page", BM_A4Page)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("note_2000_lines", BM_LongNote)->Unit(benchmark::kMillisecond);
    ombrix::bench::GoalReporter reporter;
    ombrix::bench::run_benchmarks(argc, argv, &reporter);

    if (reporter.ms.count("a4_page")) {
        fmt::print("goal a4_page: {:.1f} ms (target < 150 ms)\n", reporter.ms["a4_page"]);
    }
    if (reporter.ms.count("note_2000_lines")) {
        fmt::print("goal note_2000_lines: {:.1f} ms (target < 3000 ms)\n",
                   reporter.ms["note_2000_lines"]);
    }
    return 0;
}
