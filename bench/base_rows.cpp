// A base over a large vault: its rows built from a warm note cache, the
// shown rows filtered and sorted by every column with and without a query,
// the CSV export of every row, and reading a 100 MB base file (one whose
// extra members, written by another program, are large).
//   base_rows <vault folder> [benchmark flags]
// Prints one goal line per figure (median of several runs), then the
// Google Benchmark table.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

#include "bench_support.hpp"
#include "ombrix/bases/base_csv.hpp"
#include "ombrix/bases/base_document.hpp"
#include "ombrix/bases/base_filter.hpp"
#include "ombrix/bases/base_row.hpp"
#include "ombrix/bases/base_row_sources.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/vault/vault.hpp"

namespace {

using ombrix::bench::median_ms;
using ombrix::bench::print_goal;

using namespace ombrix::bases;
using ombrix::graph::GraphTopology;
using ombrix::vault::Vault;

// A word most generated notes carry as a tag, so the query keeps many rows.
constexpr const char* kQuery = "Project";

struct Fixture {
    std::optional<Vault> vault;
    GraphTopology graph;
    std::vector<BaseRow> rows;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

constexpr std::array<std::pair<BaseSortColumn, const char*>, 5> kColumns{{
    {BaseSortColumn::Name, "name"},
    {BaseSortColumn::Status, "status"},
    {BaseSortColumn::Folder, "folder"},
    {BaseSortColumn::Words, "words"},
    {BaseSortColumn::Links, "links"},
}};

BaseDocument document(BaseSortColumn column, bool query) {
    BaseDocument doc;
    doc.sort_by = column;
    doc.filter_query = query ? kQuery : "";
    return doc;
}

bool load(const std::filesystem::path& folder) {
    Fixture& f = fixture();
    auto opened = Vault::open(folder);
    if (!opened) {
        std::fprintf(stderr, "cannot open %s: %s\n", folder.c_str(),
                     opened.error().full_message().c_str());
        return false;
    }
    f.vault.emplace(std::move(*opened));
    f.vault->preload_notes();
    f.graph.index_vault(*f.vault);
    f.rows = build_base_rows(*f.vault, f.graph);
    return true;
}

// A base file of about 100 MB: the six members, then a "columns" list of
// another program's column records.
std::string large_base_text() {
    std::string text = BaseDocument{}.to_json_pretty();
    text.pop_back();  // the closing brace
    text += ",\n  \"columns\": [\n";
    for (int i = 0; text.size() < 100'000'000; ++i) {
        fmt::format_to(std::back_inserter(text),
                       "{}    {{\"id\": \"col-{}\", \"name\": \"列 {} name\", \"width\": {}, "
                       "\"visible\": {}, \"options\": [\"todo\", \"doing\", {:.2f}]}}",
                       i == 0 ? "" : ",\n", i, i, 80 + i % 200, i % 3 != 0, i * 0.25);
    }
    text += "\n  ]\n}";
    return text;
}

// Reads a 100 MB base file from disk into its document; the median of three.
double large_base_read_ms(double& megabytes) {
    auto path = std::filesystem::temp_directory_path() /
                fmt::format("ombrix-bench-large-{}.base", ::getpid());
    {
        std::string text = large_base_text();
        megabytes = static_cast<double>(text.size()) / 1e6;
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    bool ok = true;
    double ms = median_ms(3, [&] {
        auto text = ombrix::core::read_file_utf8(path);
        ok = ok && text && std::holds_alternative<BaseDocument>(read_base_text(*text));
    });
    std::filesystem::remove(path);
    return ok ? ms : -1.0;
}

void print_goals() {
    Fixture& f = fixture();
    size_t notes = 0;
    for (const auto& row : f.rows) notes += row->kind == ombrix::vault::NodeType::Markdown;
    fmt::print("{} rows ({} notes)\n", f.rows.size(), notes);

    fmt::print("gathering the rows' sources on the vault's thread: {:.2f} ms\n", median_ms(5, [&] {
                   benchmark::DoNotOptimize(collect_base_row_sources(*f.vault, f.graph));
               }));
    print_goal("rows_built_warm",
               median_ms(5, [&] { benchmark::DoNotOptimize(build_base_rows(*f.vault, f.graph)); }),
               "ms", 1000);
    for (bool query : {false, true}) {
        for (const auto& [column, name] : kColumns) {
            BaseDocument doc = document(column, query);
            size_t shown = 0;
            double ms = median_ms(9, [&] {
                auto rows = filter_and_sort_rows(f.rows, doc, std::nullopt);
                shown = rows.size();
                benchmark::DoNotOptimize(rows);
            });
            print_goal(fmt::format("filter_sort_{}{}", name, query ? "_query" : ""), ms, "ms", 50);
            if (query && column == BaseSortColumn::Name) {
                fmt::print("  (query \"{}\" shows {} rows)\n", kQuery, shown);
            }
        }
    }
    print_goal("csv_all_rows", median_ms(9, [&] { benchmark::DoNotOptimize(rows_to_csv(f.rows)); }),
               "ms", 50);
    double megabytes = 0.0;
    double read_ms = large_base_read_ms(megabytes);
    if (read_ms < 0) {
        fmt::print("large base: the read failed\n");
    } else {
        fmt::print("large base: {:.1f} MB\n", megabytes);
        print_goal("read_100mb_base", read_ms, "ms", 2000);
    }
}

void BM_BuildRows(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(build_base_rows(*f.vault, f.graph));
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

void BM_FilterAndSort(benchmark::State& state) {
    Fixture& f = fixture();
    BaseDocument doc =
        document(kColumns[static_cast<size_t>(state.range(0))].first, state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(filter_and_sort_rows(f.rows, doc, std::nullopt));
}
BENCHMARK(BM_FilterAndSort)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"column", "query"})
    ->Unit(benchmark::kMillisecond);

void BM_Csv(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(rows_to_csv(f.rows));
}
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const auto folder_argument = ombrix::bench::take_vault_argument(argc, argv);
    if (!folder_argument) return 2;
    const std::filesystem::path folder = *folder_argument;
    if (!load(folder)) return 1;
    print_goals();
    std::fflush(stdout);
    ombrix::bench::run_benchmarks(argc, argv);
    return 0;
}
