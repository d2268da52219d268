// Parse, serialise and highlight speed of the Markdown document model over a
// generated vault and a 1 MB note, side by side with md4c parsing the same
// text (md4c is used here only, as a yardstick). The goal lines set our
// parse time against md4c's from rounds that alternate the two.
//
//   markdown VAULT_FOLDER [benchmark flags]

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <md4c.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "main/allocator.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/markdown/highlight.hpp"
#include "ombrix/markdown/inline_span.hpp"
#include "ombrix/markdown/markdown_parser.hpp"

namespace fs = std::filesystem;
namespace core = ombrix::core;
namespace md = ombrix::markdown;

namespace {

// Loads the notes of a vault into memory, builds a synthetic note beside them, and times parsing,
// serialising and highlighting over both. Everything works on one shared Corpus, which main has to
// fill before the benchmarks run, because they take only a benchmark::State and reach the text
// through corpus(). While they run, SummaryReporter keeps their figures under the registered
// names, and main looks those names up to print the summary. The goal lines are then measured
// afresh, outside Google Benchmark, by alternating_ratio.
struct Corpus {
    std::vector<std::string> notes;
    // Sum of the sizes of the loaded notes, added up once in main. The vault benchmarks derive
    // their throughput from it, so it has to match `notes`.
    size_t note_bytes = 0;
    std::string big_note;
    std::string ten_thousand_lines;
};

// Expects a path relative to the vault, so a dot folder above the vault does not hide everything.
// ".trash/a.md" is hidden and "daily/a.md" is not; a ".." part counts as hidden too.
bool hidden(const fs::path& relative) {
    for (const auto& part : relative) {
        if (part.string().starts_with(".")) return true;
    }
    return false;
}

// Returns the contents only, without the paths. A root that cannot be opened gives an empty list,
// which main reports as a vault without notes.
std::vector<std::string> read_notes(const fs::path& root) {
    std::vector<fs::path> paths;
    std::error_code ec;
    // The error_code forms do not throw: an error while opening or advancing ends the walk, and
    // the paths found so far are kept.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".md") continue;
        if (hidden(fs::relative(it->path(), root))) continue;
        paths.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes each run over the same vault parse the notes
    // in the same order.
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> notes;
    notes.reserve(paths.size());
    for (const auto& path : paths) {
        // A file that cannot be read is left out, so it counts neither as a note nor in the byte
        // total.
        if (auto text = ombrix::core::read_file_bytes(path)) notes.push_back(std::move(*text));
    }
    return notes;
}

// About 1 MB of mixed Markdown: every block kind, inline markup, CJK text
// and fenced code in several languages.
std::string make_big_note(size_t target) {
    static const char* const sections[] = {
        "## Section {0} 第{0}节\n\n",
        "Paragraph {0} with **bold words**, *an italic*, `inline code`, $x_{0}^2$, a link to "
        "[[Note {0}|alias {0}]] and [[Other#Heading]], a tag #project/{0} and a footnote[^{0}].\n"
        "It goes on over a second line of plain words to make the paragraph realistic.\n\n",
        "今天的计划是整理知识库笔记，链接想法和草稿，第{0}次复盘。 #学习 **重点** 内容。\n\n",
        "- [ ] task {0} open\n- [x] task {0} done\n- bullet with [[link {0}]]\n* star bullet\n"
        "1. first\n2. second {0}\n\n",
        "> quoted line {0} with *emphasis*\n> and a second line\n\n",
        "> [!tip] Tip {0}\n> callout body line\n>> nested marker\n\n",
        "```rust\nfn main() {{\n    let v: Vec<u8> = vec![1, 2, {0}];\n    println!(\"{{:?}}\", "
        "v); // comment\n}}\n```\n\n",
        "```python\ndef f(x):\n    return x * {0}  # note\n```\n\n",
        "| Name | Value | Note |\n| --- | :-: | --- |\n| a{0} | {0} | ok |\n| b | 2 | **x** |\n\n",
        "$$\n\\int_0^{0} x\\,dx\n$$\n\n",
        "![[image-{0}.png]]\n\n[^{0}]: Footnote {0} text.\n\n---\n\n",
    };
    std::string out;
    // k numbers the sections, not the rounds through the table: with 11 templates, k = 12 takes
    // template 1 and writes "Note 12" into it. The size is tested before each append, so the
    // result ends with a whole section and may pass the target by part of one.
    for (size_t k = 0; out.size() < target; ++k) {
        // The template is picked at run time, so fmt::runtime is needed to skip the compile-time
        // format check. Literal braces in the templates must therefore be doubled, as in the Rust
        // sample.
        out += fmt::format(fmt::runtime(sections[k % std::size(sections)]), k);
    }
    return out;
}

// `pos` steps to just past each line feed, so the last line taken keeps its own: two lines of
// "a\nb\nc" move it to 2 and then 4, giving "a\nb\n". A text with fewer lines comes back whole.
std::string first_lines(const std::string& text, size_t count) {
    size_t pos = 0;
    for (size_t k = 0; k < count && pos != std::string::npos; ++k) {
        pos = text.find('\n', pos);
        if (pos != std::string::npos) ++pos;
    }
    return text.substr(0, pos == std::string::npos ? text.size() : pos);
}

Corpus& corpus() {
    static Corpus c;
    return c;
}

// md4c with callbacks that do nothing: the cost of its parse alone.
int md_noop_block(MD_BLOCKTYPE, void*, void*) {
    // Zero tells md4c to carry on; any other value would abort the parse and make its time
    // meaningless.
    return 0;
}
int md_noop_span(MD_SPANTYPE, void*, void*) {
    return 0;
}
int md_noop_text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) {
    return 0;
}

// Wiki links and LaTeX spans are switched on over the GitHub dialect because the generated note
// uses both; without them md4c would do less work on the same text.
const MD_PARSER md4c_parser = {
    0,
    MD_DIALECT_GITHUB | MD_FLAG_WIKILINKS | MD_FLAG_LATEXMATHSPANS,
    md_noop_block,
    md_noop_block,
    md_noop_span,
    md_noop_span,
    md_noop_text,
    nullptr,
    nullptr,
};

// Handing the result to DoNotOptimize keeps the call from being dropped, as nothing else reads it.
void md4c_parse(const std::string& text) {
    benchmark::DoNotOptimize(
        md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &md4c_parser, nullptr));
}

void BM_ParseVault_Ombrix(benchmark::State& state) {
    // One parser serves all iterations, so its construction stays out of the timing. An iteration
    // is a pass over the whole vault, not one note.
    md::MarkdownParser parser;
    for (auto _ : state) {
        for (const auto& note : corpus().notes) benchmark::DoNotOptimize(parser.parse(note));
    }
    // This is what makes Google Benchmark add the bytes_per_second counter that SummaryReporter
    // looks for.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().note_bytes));
}

void BM_ParseVault_Md4c(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& note : corpus().notes) md4c_parse(note);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().note_bytes));
}

void BM_SerializeVault_Ombrix(benchmark::State& state) {
    md::MarkdownParser parser;
    std::vector<std::vector<md::Block>> parsed;
    parsed.reserve(corpus().notes.size());
    // All notes are parsed before the timed loop, which leaves serialising alone in the
    // measurement. The throughput still counts the bytes of the source text, not of the text
    // produced.
    for (const auto& note : corpus().notes) parsed.push_back(parser.parse(note));
    for (auto _ : state) {
        for (const auto& blocks : parsed) {
            benchmark::DoNotOptimize(md::MarkdownParser::serialize(blocks));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().note_bytes));
}

void BM_ParseBigNote_Ombrix(benchmark::State& state) {
    md::MarkdownParser parser;
    for (auto _ : state) benchmark::DoNotOptimize(parser.parse(corpus().big_note));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().big_note.size()));
}

void BM_ParseBigNote_Md4c(benchmark::State& state) {
    for (auto _ : state) md4c_parse(corpus().big_note);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().big_note.size()));
}

void BM_SerializeBigNote_Ombrix(benchmark::State& state) {
    md::MarkdownParser parser;
    // Parsed once, outside the loop; each iteration serialises the same blocks.
    auto blocks = parser.parse(corpus().big_note);
    for (auto _ : state) benchmark::DoNotOptimize(md::MarkdownParser::serialize(blocks));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().big_note.size()));
}

void highlight_text(benchmark::State& state, const std::string& text) {
    // The editor hands over the lines it already has; splitting is not timed.
    auto lines = core::split_lines(text, core::LineEnds::LfAfterAnyCrs);
    for (auto _ : state) benchmark::DoNotOptimize(md::highlight_markdown_lines(lines));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // A plain counter, shown beside the time, that tells how many lines one iteration covers.
    state.counters["lines"] = static_cast<double>(lines.size());
}

void BM_HighlightBigNote(benchmark::State& state) {
    highlight_text(state, corpus().big_note);
}

void BM_Highlight10kLines(benchmark::State& state) {
    highlight_text(state, corpus().ten_thousand_lines);
}

// One line of n openers that never close ("[[" without "]]", "[^" without
// "]") after one unpaired "**", backtick and '$': the time must grow linearly.
std::string unclosed_openers(size_t n) {
    std::string line = "**a `b $c ";
    for (size_t k = 0; k < n; ++k) line += k % 2 ? "[[x " : "[^y ";
    return line;
}

void BM_InlineUnclosedOpeners(benchmark::State& state) {
    std::string line = unclosed_openers(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(md::parse_inlines(line));
    // Complexity() in the registration fits a growth curve over these values of n; a curve steeper
    // than linear shows that openers are being rescanned.
    state.SetComplexityN(state.range(0));
}

void BM_HighlightUnclosedOpeners(benchmark::State& state) {
    std::string line = unclosed_openers(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(md::highlight_markdown_line(line));
    state.SetComplexityN(state.range(0));
}

// The processor time this thread spent in `fn`, in milliseconds.
double thread_cpu_ms(const std::function<void()>& fn) {
    auto now = [] {
        timespec t{};
        // This clock advances only while the calling thread runs, so time spent waiting for a
        // processor is left out. Work that `fn` passed to another thread would be left out too.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // Seconds and nanoseconds are joined into milliseconds: 1 s and 500,000,000 ns give 1000 +
        // 500 = 1500.
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const double start = now();
    fn();
    return now() - start;
}

// Our time over md4c's for the same work: nine rounds, each running both
// parsers one after the other, and the least processor time of each side.
// On a shared machine the load changes from one second to the next; taking
// both sides from the same rounds, each at its least disturbed, compares
// them under the same conditions.
double alternating_ratio(const std::function<void()>& ours, const std::function<void()>& theirs) {
    // Starting from infinity lets the first round set both minima.
    double best_ours = std::numeric_limits<double>::infinity();
    double best_theirs = best_ours;
    for (int round = 0; round < 9; ++round) {
        best_ours = std::min(best_ours, thread_cpu_ms(ours));
        best_theirs = std::min(best_theirs, thread_cpu_ms(theirs));
    }
    // Below 1 means ours is faster: 45 ms against 50 ms gives 0.90.
    return best_ours / best_theirs;
}

// Keeps each run's throughput so the summary can set ours beside md4c's.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the usual console table; without this call the run would show only
        // the summary.
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Aggregates, such as means over repetitions and the fitted complexity, are not single
            // measurements and are skipped. With repetitions, the last one is kept for each name.
            if (run.run_type != Run::RT_Iteration) continue;
            auto it = run.counters.find("bytes_per_second");
            // Only benchmarks that called SetBytesProcessed have this counter, so the
            // unclosed-opener runs get no entry here.
            if (it != run.counters.end()) mb_per_s[run.benchmark_name()] = it->second / 1e6;
            // The adjusted time is in the benchmark's own unit and is converted to milliseconds:
            // 2500 in microseconds gives 2500 * 1e3 / 1e6 = 2.5.
            ms_per_iteration[run.benchmark_name()] =
                run.GetAdjustedRealTime() *
                benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    std::map<std::string, double> mb_per_s;
    std::map<std::string, double> ms_per_iteration;
};

}  // namespace

int main(int argc, char** argv) {
    // The vault has to come first: a leading flag is refused rather than taken for a folder.
    if (argc < 2 || std::string_view(argv[1]).starts_with("-")) {
        fmt::print(stderr, "usage: {} VAULT_FOLDER [benchmark flags]\n", argv[0]);
        return 2;
    }
    // The parser runs in the application's process, with its allocator
    // settings: measured under the same.
    ombrix::app::configure_allocator();
    const fs::path vault = argv[1];
    // Hand the remaining flags to Google Benchmark.
    std::vector<char*> rest{argv[0]};
    // The vault argument is dropped and the program name kept in front, since Initialize expects
    // the layout of argv. It also removes the flags it knows and lowers rest_count.
    for (int k = 2; k < argc; ++k) rest.push_back(argv[k]);
    int rest_count = static_cast<int>(rest.size());

    Corpus& c = corpus();
    c.notes = read_notes(vault);
    if (c.notes.empty()) {
        fmt::print(stderr, "no Markdown notes found in {}\n", vault.string());
        return 1;
    }
    for (const auto& note : c.notes) c.note_bytes += note.size();
    c.big_note = make_big_note(1 << 20);
    // Cut from the big note, so it has to come after it.
    c.ten_thousand_lines = first_lines(c.big_note, 10000);
    fmt::print("vault: {} notes, {:.1f} MB; big note: {:.2f} MB, {} lines\n", c.notes.size(),
               static_cast<double>(c.note_bytes) / 1e6,
               static_cast<double>(c.big_note.size()) / 1e6,
               core::split_lines(c.big_note, core::LineEnds::LfAfterAnyCrs).size());

    // These names are also the keys of the summary and goal lines below; a name changed here alone
    // makes its lines vanish without an error.
    benchmark::RegisterBenchmark("parse_vault/ombrix", BM_ParseVault_Ombrix)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("parse_vault/md4c", BM_ParseVault_Md4c)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("serialize_vault/ombrix", BM_SerializeVault_Ombrix)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("parse_1mb/ombrix", BM_ParseBigNote_Ombrix)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("parse_1mb/md4c", BM_ParseBigNote_Md4c)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("serialize_1mb/ombrix", BM_SerializeBigNote_Ombrix)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("highlight_1mb", BM_HighlightBigNote)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("highlight_10k_lines", BM_Highlight10kLines)
        ->Unit(benchmark::kMillisecond);
    // Runs with n = 1,000, 10,000 and 100,000, which gives the complexity fit three points.
    benchmark::RegisterBenchmark("inline_unclosed_openers", BM_InlineUnclosedOpeners)
        ->RangeMultiplier(10)
        ->Range(1000, 100000)
        ->Complexity()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("highlight_unclosed_openers", BM_HighlightUnclosedOpeners)
        ->RangeMultiplier(10)
        ->Range(1000, 100000)
        ->Complexity()
        ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&rest_count, rest.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& mb = reporter.mb_per_s;
    auto row = [&](const char* what, const std::string& ours, const std::string& theirs) {
        // A filter flag may have left either benchmark out; the row is then skipped, and `mb[...]`
        // never adds an empty entry.
        if (!mb.count(ours) || !mb.count(theirs)) return;
        // This ratio compares throughput, so higher is better, the reverse of the time ratio in
        // the goal lines.
        fmt::print("{:<14} ombrix {:8.1f} MB/s   md4c {:8.1f} MB/s   ratio {:.2f} (goal >= 0.50)\n",
                   what, mb[ours], mb[theirs], mb[ours] / mb[theirs]);
    };
    fmt::print("\nSummary\n");
    row("parse vault", "parse_vault/ombrix", "parse_vault/md4c");
    row("parse 1 MB", "parse_1mb/ombrix", "parse_1mb/md4c");
    for (const char* name : {"serialize_vault/ombrix", "serialize_1mb/ombrix", "highlight_1mb"}) {
        if (mb.count(name)) fmt::print("{:<24} {:8.1f} MB/s\n", name, mb[name]);
    }
    if (reporter.ms_per_iteration.count("highlight_10k_lines")) {
        fmt::print("highlight 10,000 lines   {:8.3f} ms (goal < 10 ms)\n",
                   reporter.ms_per_iteration["highlight_10k_lines"]);
    }
    // The goal: parsing a tenth faster than md4c, as our time over its time,
    // measured in rounds that alternate the two parsers (see alternating_ratio).
    md::MarkdownParser parser;
    auto goal = [&](const char* name, const std::string& ours, const std::string& theirs,
                    const std::function<void()>& parse_ours,
                    const std::function<void()>& parse_theirs) {
        // The throughputs serve only to tell whether both benchmarks ran; the printed figure comes
        // from new measurements.
        if (!mb.count(ours) || !mb.count(theirs)) return;
        fmt::print("goal {}: {:.2f} x (target < 0.9 x)\n", name,
                   alternating_ratio(parse_ours, parse_theirs));
    };
    goal(
        "markdown_parse_vault_time_vs_md4c", "parse_vault/ombrix", "parse_vault/md4c",
        [&] {
            for (const auto& note : c.notes) benchmark::DoNotOptimize(parser.parse(note));
        },
        [&] {
            for (const auto& note : c.notes) md4c_parse(note);
        });
    goal(
        "markdown_parse_1mb_time_vs_md4c", "parse_1mb/ombrix", "parse_1mb/md4c",
        [&] {
            // Twenty parses make one sample, about 20 MB of text, so a brief disturbance weighs
            // less than in a single parse. Both sides need the same count, or the ratio is off.
            for (int k = 0; k < 20; ++k) benchmark::DoNotOptimize(parser.parse(c.big_note));
        },
        [&] {
            for (int k = 0; k < 20; ++k) md4c_parse(c.big_note);
        });
    return 0;
}
