// Opens a vault and reads every note through the cache with its front
// matter, as the window does when it indexes a vault: the cache is filled on
// all cores first, then each note is read from it. The same read one note
// at a time from disk is measured beside it.
//   vault_open <vault folder> [benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/vault/vault.hpp"

namespace {

std::filesystem::path g_vault_folder;

struct OpenResult {
    size_t notes = 0;
    size_t text_bytes = 0;
};

enum class Fill : uint8_t {
    Preload,   // `preload_notes` first, as the window does
    OneByOne,  // each note read from disk when it is first asked for
};

OpenResult open_and_read_all(Fill fill = Fill::Preload) {
    auto vault = ombrix::vault::Vault::open(g_vault_folder);
    if (!vault) {
        std::fprintf(stderr, "%s\n", vault.error().full_message().c_str());
        std::exit(1);
    }
    if (fill == Fill::Preload) vault->preload_notes();
    OpenResult result;
    for (const auto& node : vault->collect_files()) {
        if (node.node_type != ombrix::vault::NodeType::Markdown) continue;
        auto entry = vault->read_cached_note(node.path, ombrix::vault::PathOrigin::Tree);
        if (!entry) continue;
        benchmark::DoNotOptimize(entry->frontmatter().tags.size());
        result.notes += 1;
        result.text_bytes += entry->raw().size();
    }
    return result;
}

void BM_OpenAndReadEveryNote(benchmark::State& state) {
    OpenResult last;
    for (auto _ : state) last = open_and_read_all();
    state.counters["notes"] = static_cast<double>(last.notes);
    state.counters["notes_per_s"] = benchmark::Counter(
        static_cast<double>(last.notes), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["text_MB"] = static_cast<double>(last.text_bytes) / 1e6;
}
BENCHMARK(BM_OpenAndReadEveryNote)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenAndReadEveryNoteOneByOne(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(open_and_read_all(Fill::OneByOne));
}
BENCHMARK(BM_OpenAndReadEveryNoteOneByOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Memory held by one open vault with every note cached, against the size of
// the notes' text.
void report_memory() {
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    auto vault = ombrix::vault::Vault::open(g_vault_folder);
    vault->preload_notes();
    size_t text = 0, notes = 0;
    for (const auto& node : vault->collect_files()) {
        if (node.node_type != ombrix::vault::NodeType::Markdown) continue;
        if (auto entry = vault->read_cached_note(node.path, ombrix::vault::PathOrigin::Tree)) {
            text += entry->raw().size();
            ++notes;
        }
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    std::printf("vault_open: %zu notes, %.1f MB of text, peak RSS %.1f MB\n", notes, text / 1e6,
                after.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    auto folder = ombrix::bench::take_vault_argument(argc, argv);
    if (!folder) return 2;
    g_vault_folder = *folder;
    report_memory();
    ombrix::bench::run_benchmarks(argc, argv);
    // The goal: median of a few whole runs, open to the last note read.
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(open_and_read_all());
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("goal vault_open_read_every_note: %.1f ms (target < 400 ms)\n", ms[ms.size() / 2]);
    return 0;
}
