// Readers stay linear in their input: a strict JSON object of many keys, a
// note whose front matter holds many YAML anchors and aliases, and a note
// of very many distinct tags read into the vault's cache.
//   parsers_linear [benchmark flags]
// Prints the time of each size (median of several runs), the goal lines,
// then the Google Benchmark table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/vault/frontmatter.hpp"
#include "ombrix/vault/vault.hpp"

namespace {

using ombrix::bench::median_ms;

// {"000":0,"001":1,...}: short keys of at least three letters and digits,
// 8 bytes a member, so 130,000 keys make the 1 MB state file of the goal.
std::string json_object(size_t keys) {
    static constexpr char kDigits[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text = "{";
    text.reserve(keys * 9 + 2);
    for (size_t i = 0; i < keys; ++i) {
        if (i > 0) text += ',';
        std::string key;
        for (size_t n = i; key.size() < 3 || n > 0; n /= 62)
            key.insert(key.begin(), kDigits[n % 62]);
        text += fmt::format("\"{}\":{}", key, i % 10);
    }
    text += '}';
    return text;
}

// A note whose header holds `count` anchors and as many aliases.
std::string yaml_note(size_t count) {
    std::string text = "---\ntitle: Anchors\n";
    for (size_t i = 0; i < count; ++i) {
        text += fmt::format("p{}: &a{} v\nq{}: *a{}\n", i, i, i, i);
    }
    text += "---\nBody\n";
    return text;
}

// A note whose body holds `count` distinct inline tags, "#t0 #t1 ...",
// eight to a line.
std::string tag_note(size_t count) {
    std::string text = "# Tags\n";
    text.reserve(count * 8 + 8);
    for (size_t i = 0; i < count; ++i) {
        text += fmt::format("#t{}", i);
        text += (i % 8 == 7) ? '\n' : ' ';
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("parsers_linear:\n");
    double json_1mb = 0;
    for (size_t keys : {size_t{10'000}, size_t{100'000}, size_t{130'000}, size_t{1'000'000}}) {
        std::string text = json_object(keys);
        double ms = median_ms(5, [&] {
            auto read = ombrix::core::parse_json_strict(text);
            if (!read) std::abort();
            benchmark::DoNotOptimize(read);
        });
        std::printf("  JSON object of %7zu keys (%5.2f MB): %8.2f ms\n", keys,
                    static_cast<double>(text.size()) / 1e6, ms);
        if (keys == 130'000) json_1mb = ms;
    }
    double yaml_784k = 0;
    for (size_t anchors : {size_t{1'000}, size_t{10'000}, size_t{24'500}, size_t{50'000}}) {
        std::string note = yaml_note(anchors);
        double ms = median_ms(5, [&] {
            auto parsed = ombrix::vault::Frontmatter::parse_with_header(note);
            if (!parsed.header) std::abort();
            benchmark::DoNotOptimize(parsed);
        });
        std::printf("  YAML header of %6zu anchors and aliases (%4zu KB): %8.2f ms\n", 2 * anchors,
                    note.size() / 1024, ms);
        if (anchors == 24'500) yaml_784k = ms;
    }
    double tags_250k = 0;
    for (size_t count : {size_t{10'000}, size_t{80'000}, size_t{250'000}}) {
        std::string note = tag_note(count);
        double ms = median_ms(3, [&] {
            auto entry = ombrix::vault::CachedNoteEntry::from_text(note);
            benchmark::DoNotOptimize(entry);
        });
        std::printf("  note of %6zu distinct tags (%4zu KB) read into the cache: %8.2f ms\n", count,
                    note.size() / 1024, ms);
        if (count == 250'000) tags_250k = ms;
    }
    std::printf("goal json_object_1mb_130k_keys: %.2f ms (target < 50 ms)\n", json_1mb);
    std::printf("goal yaml_header_49k_anchors_and_aliases: %.2f ms (target < 50 ms)\n", yaml_784k);
    std::printf("goal note_250k_distinct_tags_read: %.2f ms (target < 500 ms)\n", tags_250k);
    std::fflush(stdout);

    std::string one_mb = json_object(130'000);
    benchmark::RegisterBenchmark("json_object_130k_keys", [&](benchmark::State& s) {
        for (auto _ : s) benchmark::DoNotOptimize(ombrix::core::parse_json_strict(one_mb));
    })->Unit(benchmark::kMillisecond);
    std::string anchors = yaml_note(24'500);
    benchmark::RegisterBenchmark("yaml_header_49k_anchors", [&](benchmark::State& s) {
        for (auto _ : s) {
            benchmark::DoNotOptimize(ombrix::vault::Frontmatter::parse_with_header(anchors));
        }
    })->Unit(benchmark::kMillisecond);
    ombrix::bench::run_benchmarks(argc, argv);
    return 0;
}
