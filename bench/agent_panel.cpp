// The agent panel's work per frame while an answer streams in, without the
// drawing: applying the queued events to the panel's model and bringing the
// growing answer's blocks up to date (read again from its last final block
// on; every other row comes from the row cache as it was).
//
//   agent_panel
//
// Two streams: a 1 MB answer arriving 4 KB a frame, and 10,000 small
// chunk notifications a second (900 per 90 ms pump). Ends with one goal
// line per target.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ombrix/agent/panel_model.hpp"
#include "ombrix/markdown/growing_document.hpp"

namespace {

using ombrix::agent::AcpEvent;
using ombrix::agent::AcpPanelModel;
using ombrix::agent::RowCache;
using ombrix::markdown::GrowingDocument;
using Clock = std::chrono::steady_clock;

// Answer text with the mix a model writes: prose, lists, code and tables.
std::string answer_piece(size_t bytes) {
    static const std::string kPattern =
        "Some **prose** with `code` and a [link](https://example.test).\n\n"
        "- a point\n- another point\n\n```cpp\nint x = 1;\n```\n\n| a | b |\n|---|---|\n| 1 | 2 "
        "|\n\n";
    std::string out;
    while (out.size() < bytes) out += kPattern;
    out.resize(bytes);
    return out;
}

// One frame: apply the events, then build every row through the cache.
double frame_ms(AcpPanelModel& model, RowCache<GrowingDocument>& cache,
                std::vector<AcpEvent> events) {
    auto start = Clock::now();
    ombrix::agent::apply_events(model, std::move(events));
    size_t blocks = 0;
    for (size_t i = 0; i < model.messages.size(); ++i) {
        const auto& m = model.messages[i];
        blocks += cache.refresh(i, m.revision, [&](GrowingDocument& d) { d.update(m.text); })
                      .tree()
                      .blocks.size();
    }
    benchmark::DoNotOptimize(blocks);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double worst_stream_frame(size_t total, size_t chunk, size_t chunks_per_frame) {
    AcpPanelModel model;
    RowCache<GrowingDocument> cache;
    for (int i = 0; i < 20; ++i) model.append(i % 2 ? "assistant" : "user", answer_piece(2000));
    // One answer cut into consecutive chunks, as an agent streams it.
    const std::string answer = answer_piece(total);
    double worst = 0;
    for (size_t sent = 0; sent < total;) {
        std::vector<AcpEvent> events;
        for (size_t k = 0; k < chunks_per_frame && sent < total; ++k, sent += chunk) {
            events.push_back({AcpEvent::MessageChunk{answer.substr(sent, chunk)}});
        }
        worst = std::max(worst, frame_ms(model, cache, std::move(events)));
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    double stream_worst = 0;
    double burst_worst = 0;
    benchmark::RegisterBenchmark("agent_panel_1MB_in_4KB_frames",
                                 [&](benchmark::State& s) {
                                     for (auto _ : s) {
                                         stream_worst = std::max(
                                             stream_worst, worst_stream_frame(1 << 20, 4096, 1));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    // 10,000 chunks a second of 40 bytes each, for 3 seconds of pumps.
    benchmark::RegisterBenchmark("agent_panel_10k_chunks_per_second",
                                 [&](benchmark::State& s) {
                                     for (auto _ : s) {
                                         burst_worst = std::max(
                                             burst_worst, worst_stream_frame(30'000 * 40, 40, 900));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("goal agent_panel_stream_1mb_frame_worst: %.2f ms (target < 8 ms)\n", stream_worst);
    std::printf("goal agent_panel_10k_chunks_per_s_frame_worst: %.2f ms (target < 16 ms)\n",
                burst_worst);
    return 0;
}
