// Cost of the lookups every frame makes many times: a locale-pack text
// (`I18nRegistry::t`) and a palette colour (`ThemePalette::map_hex`), plus
// the status bar's text counter. Prints nanoseconds and heap allocations
// per call. Takes no vault.
// The counting operator new below pairs malloc with free on purpose; GCC
// cannot see that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "i18n/i18n_registry.hpp"
#include "theme/theme_palette.hpp"
#include "note_text/text_metrics.hpp"

namespace {
// Shared by all threads of the process, so a reading covers whatever any of them allocated, not
// just the caller.
std::atomic<size_t> g_allocations{0};
}

// Replaces the program's global allocation function; the standard library's default array new ends
// up here too, so arrays and string buffers are counted. Relaxed order is enough because the
// counter guards no other data.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the next line would take for a lack of memory and throw;
    // operator new must return a non-null pointer even for size 0.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using ombrix::app::I18nRegistry;
using ombrix::app::ThemePalette;

constexpr uint32_t kBaseColours[] = {0x1e1e2e, 0xcdd6f4, 0x89b4fa, 0x313244, 0x585b70, 0x123456};

void BM_I18nLookupHit(benchmark::State& state) {
    I18nRegistry registry;
    registry.set_active_code("en-US");
    for (auto _ : state) {
        auto text = registry.t("status.saved");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_I18nLookupHit);

// The active pack holds only the key "x", so the text asked for is not in it and the lookup has to
// go beyond that pack.
void BM_I18nLookupFallback(benchmark::State& state) {
    I18nRegistry registry;
    registry.register_json(R"({"code": "fr-FR", "name": "Français", "strings": {"x": "y"}})",
                           false);
    registry.set_active_code("fr-FR");
    for (auto _ : state) {
        auto text = registry.t("modal.search.hint");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_I18nLookupFallback);

void BM_MapHex(benchmark::State& state) {
    ThemePalette palette = ThemePalette::for_theme("dracula", false);
    size_t i = 0;
    for (auto _ : state) {
        // Cycling through the base colours keeps one repeated input from deciding the result.
        uint32_t mapped = palette.map_hex(kBaseColours[i++ % std::size(kBaseColours)]);
        benchmark::DoNotOptimize(mapped);
    }
}
BENCHMARK(BM_MapHex);

void BM_TextMetrics(benchmark::State& state) {
    std::string text;
    // Each Chinese character takes three bytes in UTF-8, so the text has fewer characters than
    // bytes; the throughput set below is in bytes.
    for (int i = 0; i < 2000; ++i) text += "Ombrix notes 知识库 line " + std::to_string(i) + "\n";
    for (auto _ : state) {
        auto metrics = ombrix::app::compute_text_metrics(text);
        benchmark::DoNotOptimize(metrics);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextMetrics);

// A plain timed loop for the summary lines: time and allocations per call.
template <typename Fn>
void report(const char* name, size_t calls, Fn&& fn) {
    // Both counter readings stay outside the timed span, and nothing between them allocates except
    // what fn does.
    size_t allocations_before = g_allocations.load();
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < calls; ++i) fn(i);
    auto elapsed = std::chrono::steady_clock::now() - start;
    size_t allocations = g_allocations.load() - allocations_before;
    // For example, 5,000,000 calls in 100 ms are 100,000,000 ns / 5,000,000 = 20 ns per call. A
    // zero call count would divide by zero.
    double ns =
        std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(calls);
    fmt::print("{:<30} {:8.2f} ns/call  {:.3f} allocations/call\n", name, ns,
               static_cast<double>(allocations) / static_cast<double>(calls));
}

void print_summary() {
    constexpr size_t kCalls = 5'000'000;
    I18nRegistry registry;
    registry.set_active_code("en-US");
    size_t sink = 0;
    report("I18nRegistry::t (hit)", kCalls,
           [&](size_t) { sink += registry.t("status.saved").view().size(); });
    report("I18nRegistry::t (zh pack)", kCalls,
           [&](size_t) { sink += registry.t("modal.search.hint").view().size(); });
    // A tenth of the calls, 500,000; report divides by the count it is given, so the figures
    // compare with the other lines.
    report("I18nRegistry::t (missing)", kCalls / 10,
           [&](size_t) { sink += registry.t("no.such.key").view().size(); });
    ThemePalette palette = ThemePalette::for_theme("nord", false);
    // The 6 is the length of kBaseColours and must change with it, or the index could run past the
    // array.
    report("ThemePalette::map_hex", kCalls,
           [&](size_t i) { sink += palette.map_hex(kBaseColours[i % 6]); });
    ThemePalette light = ThemePalette::for_theme("catppuccin-mocha", true);
    report("ThemePalette::map_hex (light)", kCalls,
           [&](size_t i) { sink += light.map_hex(kBaseColours[i % 6]); });
    // Using the summed results keeps the compiler from dropping the measured calls as dead code.
    benchmark::DoNotOptimize(sink);
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before the benchmark flags are read, so a filter among them does not affect the
    // summary.
    print_summary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
