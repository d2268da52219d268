// Reading, writing and exporting a large canvas board, the memory that
// undo snapshots of it take, and the peak memory of opening a 120 MB board
// file.
//
//   canvas_document [benchmark flags]
//
// The board (10,000 cards and 10,000 connectors) is generated; no vault is
// needed.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <malloc.h>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/canvas/canvas_reader.hpp"

namespace canvas = ombrix::canvas;

namespace {

constexpr int kCards = 10000;
constexpr int kConnectors = 10000;

canvas::CanvasDocument make_board() {
    std::mt19937 random(17);
    canvas::CanvasDocument doc;
    const char* shapes[] = {"diamond", "terminator", "parallelogram", "subroutine", "plain_text"};
    for (int i = 0; i < kCards; ++i) {
        float x = static_cast<float>((i % 100) * 320);
        float y = static_cast<float>((i / 100) * 220);
        canvas::CanvasNode card{
            .id = fmt::format("node-{:08x}", random()),
            .type = "text",
            .x = x,
            .y = y,
            .width = 260.0f,
            .height = 150.5f,
            .text = fmt::format("# 卡片 {}\n\n- 要点 {}\n- detail text for card {}", i, i % 7, i)};
        if (i % 3 == 0) card.color = std::to_string(1 + i % 6);
        if (i % 11 == 0) card.shape = shapes[i % 5];
        if (i % 50 == 0) {
            card.type = "group";
            card.label = fmt::format("分组 {}", i);
            card.width = 900.0f;
            card.height = 600.0f;
        }
        if (i % 97 == 0) {
            card.type = "file";
            card.text.reset();
            card.file = fmt::format("Notes/Note {}.md", i);
        }
        if (i % 40 == 0) {
            card.vector_paths = std::vector<canvas::CanvasVectorPath>{
                {.points = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}},
                 .closed = true,
                 .stroke = 0x1e1e1e,
                 .fill = 0xa5d8ff},
                {.points = {{0.1f, 0.5f}, {0.9f, 0.5f}}, .stroke = 0x1971c2}};
        }
        if (i % 200 == 0) card.unknown_keys.emplace_back("background", "images/bg.png");
        doc.nodes.push_back(std::move(card));
    }
    for (int i = 0; i < kConnectors; ++i) {
        size_t from = random() % kCards;
        size_t to = (from + 1 + random() % 150) % kCards;
        canvas::CanvasEdge edge{.id = fmt::format("edge-{:08x}", random()),
                                .from_node = doc.nodes[from].id,
                                .to_node = doc.nodes[to].id};
        if (i % 4 == 0) edge.label = fmt::format("关系 {}", i % 13);
        if (i % 5 == 0) edge.color = std::to_string(1 + i % 6);
        if (i % 6 == 0) edge.dashed = true;
        if (i % 3 == 0) edge.routing = "orthogonal";
        if (i % 9 == 0) edge.arrow = "both";
        doc.edges.push_back(std::move(edge));
    }
    return doc;
}

// Bytes the C library's allocator has handed out and not yet taken back.
long long heap_in_use() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

struct Board {
    canvas::CanvasDocument doc;
    std::string text;
};

Board& board() {
    static Board b;
    return b;
}

void BM_Read(benchmark::State& state) {
    ombrix::core::UuidGenerator ids(1);
    for (auto _ : state) {
        auto doc = canvas::read_canvas_document(board().text, ids);
        if (!doc) state.SkipWithError(doc.error().full_message().c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(board().text.size()));
}

void BM_Write(benchmark::State& state) {
    for (auto _ : state) {
        auto text = board().doc.to_json_pretty();
        benchmark::DoNotOptimize(text);
    }
}

void BM_ToSvg(benchmark::State& state) {
    for (auto _ : state) {
        auto svg = board().doc.to_svg();
        benchmark::DoNotOptimize(svg);
    }
}

// 40 board changes, each after an undo snapshot of the whole document as the
// board takes it: mostly moved and restyled cards, some added and removed
// cards and connectors. Returns the heap bytes the snapshots keep alive.
double snapshot_megabytes() {
    canvas::CanvasDocument current = board().doc;
    std::mt19937 random(5);
    std::vector<canvas::CanvasDocument> history;
    history.reserve(40);
    long long before = heap_in_use();
    for (int step = 0; step < 40; ++step) {
        history.push_back(current);
        size_t at = random() % current.nodes.size();
        switch (step % 8) {
            case 5:
                current.nodes.push_back(
                    {.id = fmt::format("node-new{}", step), .type = "text", .text = "# 新卡片"});
                break;
            case 6:
                current.nodes.erase(at);
                break;
            case 7:
                current.edges.push_back({.id = fmt::format("edge-new{}", step),
                                         .from_node = current.nodes[at].id,
                                         .to_node = current.nodes[0].id});
                break;
            default: {
                auto& card = current.nodes.edit(at);
                card.x += 28.0f;
                card.y -= 28.0f;
                if (step % 3 == 0) card.color = "4";
            }
        }
    }
    long long held = heap_in_use() - before;
    // The current document's own changed parts are not snapshot memory, but
    // they are small; counting them keeps the figure on the safe side.
    return static_cast<double>(held) / (1024.0 * 1024.0);
}

// A resident-set figure of /proc/self/status ("VmRSS", "VmHWM") in bytes.
long long status_bytes(std::string_view field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            return std::atoll(line.c_str() + field.size() + 1) * 1024;
        }
    }
    return 0;
}

struct LargeRead {
    double file_mb = 0.0;
    double peak_mb = 0.0;  // memory the read added at its peak, the file's bytes included
    bool ok = false;
};

// Writes a board of about 120 MB (the 10,000-card board's cards and
// connectors repeated under fresh ids) to a file, then opens it as the
// window does, reading the file and the document, and measures how far the
// resident set grew at its peak over what it was before.
LargeRead large_board_read() {
    const canvas::CanvasDocument& base = board().doc;
    auto copies = static_cast<int>(120e6 / static_cast<double>(board().text.size())) + 1;
    auto path = std::filesystem::temp_directory_path() /
                fmt::format("ombrix-bench-large-{}.canvas", ::getpid());
    {
        canvas::CanvasDocument large;
        for (int copy = 0; copy < copies; ++copy) {
            for (canvas::CanvasNode card : base.nodes) {
                card.id += fmt::format("-{}", copy);
                card.y += static_cast<float>(copy) * 23000.0f;
                large.nodes.push_back(std::move(card));
            }
            for (canvas::CanvasEdge edge : base.edges) {
                edge.id += fmt::format("-{}", copy);
                edge.from_node += fmt::format("-{}", copy);
                edge.to_node += fmt::format("-{}", copy);
                large.edges.push_back(std::move(edge));
            }
        }
        std::string text = large.to_json_pretty();
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    malloc_trim(0);
    LargeRead result;
    result.file_mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    long long before = status_bytes("VmRSS");
    // Writing 5 resets the peak (VmHWM) to the current resident set.
    std::ofstream("/proc/self/clear_refs") << "5";
    {
        ombrix::core::UuidGenerator ids(1);
        auto doc = canvas::read_canvas_document_file(path, ids);
        result.ok = doc.has_value();
        benchmark::DoNotOptimize(doc);
    }
    result.peak_mb = static_cast<double>(status_bytes("VmHWM") - before) / 1e6;
    std::filesystem::remove(path);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    board().doc = make_board();
    board().text = board().doc.to_json_pretty();
    fmt::print("board: {} cards, {} connectors, {:.1f} MB of JSON\n", board().doc.nodes.size(),
               board().doc.edges.size(), static_cast<double>(board().text.size()) / 1e6);

    benchmark::RegisterBenchmark("read_10k_board", BM_Read)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("write_10k_board", BM_Write)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("to_svg_10k_board", BM_ToSvg)->Unit(benchmark::kMillisecond);
    ombrix::bench::GoalReporter reporter;
    ombrix::bench::run_benchmarks(argc, argv, &reporter);

    double snapshots = snapshot_megabytes();
    LargeRead large = large_board_read();
    auto goal = [&](const char* name, double target) {
        if (reporter.ms.count(name)) {
            fmt::print("goal {}: {:.1f} ms (target < {} ms)\n", name, reporter.ms[name], target);
        }
    };
    goal("read_10k_board", 150);
    goal("write_10k_board", 100);
    goal("to_svg_10k_board", 100);
    fmt::print("goal snapshots_40: {:.2f} MB (target < 5 MB)\n", snapshots);
    if (large.ok) {
        fmt::print("large board: {:.1f} MB file, peak {:.1f} MB while reading\n", large.file_mb,
                   large.peak_mb);
        fmt::print("goal read_120mb_board_peak_memory: {:.1f} MB (target < {:.0f} MB)\n",
                   large.peak_mb, 4.0 * large.file_mb);
    } else {
        fmt::print("large board: the read failed\n");
    }
    return 0;
}
