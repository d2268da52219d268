// Splits every note of a vault into front matter and body, and writes every
// header back, on texts already in memory (no file reads).
//   frontmatter <vault folder> [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/vault/frontmatter.hpp"

namespace {

// The texts both benchmarks share: main fills this list once, before the benchmarks run, and they
// only read it. A pass is one trip over the whole list, so the reported times are per vault, while
// notes_per_s gives the rate per note.
std::vector<std::string> g_notes;

void load_notes(const std::filesystem::path& folder) {
    std::error_code ec;
    // A failed open or increment sets ec and ends the walk without a message, keeping the notes
    // read so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".md") continue;
        // Binary mode keeps line endings as they are on disk. An empty file still adds an empty
        // text, so it counts as a note.
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        g_notes.push_back(text.str());
    }
}

void BM_ParseWithHeader(benchmark::State& state) {
    size_t headers = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports one pass and not the sum over all iterations.
        headers = 0;
        for (const auto& note : g_notes) {
            auto parsed = ombrix::vault::Frontmatter::parse_with_header(note);
            headers += parsed.header ? 1 : 0;
            benchmark::DoNotOptimize(parsed.body.data());
        }
    }
    state.counters["notes"] = static_cast<double>(g_notes.size());
    state.counters["headers"] = static_cast<double>(headers);
    // The library multiplies this by the iterations and divides by the time: 500 notes over 10
    // passes in 2 s give 2500 per second.
    state.counters["notes_per_s"] = benchmark::Counter(
        static_cast<double>(g_notes.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseWithHeader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ToYamlHeader(benchmark::State& state) {
    // Parsed before the timed loop, so only the writing is measured; notes without a header are
    // included too.
    std::vector<ombrix::vault::Frontmatter> parsed;
    parsed.reserve(g_notes.size());
    for (const auto& note : g_notes)
        parsed.push_back(ombrix::vault::Frontmatter::parse_with_header(note).frontmatter);
    for (auto _ : state) {
        for (const auto& fm : parsed) {
            auto header = fm.to_yaml_header();
            benchmark::DoNotOptimize(header);
        }
    }
    state.counters["notes_per_s"] = benchmark::Counter(
        static_cast<double>(parsed.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ToYamlHeader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    auto folder = ombrix::bench::take_vault_argument(argc, argv);
    if (!folder) return 2;
    load_notes(*folder);
    std::printf("%zu notes loaded from %s\n", g_notes.size(), folder->c_str());
    ombrix::bench::run_benchmarks(argc, argv);
    return 0;
}
