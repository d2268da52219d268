// The agent panel's work per frame while an answer streams in, without the
// drawing: applying the queued events to the panel's model and bringing the
// growing answer's blocks up to date (read again from its last final block
// on; every other row comes from the row cache as it was).
//
//   agent_panel
//
// Two streams: a 1 MB answer arriving 4 KB a frame, and 10,000 small
// chunk notifications a second (900 per 90 ms pump); then a 1 MB answer
// that is one fenced code block, which the panel's documents grow in place.
// Ends with one goal line per target.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ombrix/agent/panel_model.hpp"
#include "ombrix/markdown/streamed_document.hpp"

namespace {

using ombrix::agent::AcpEvent;
using ombrix::agent::AcpPanelModel;
using ombrix::agent::RowCache;
using ombrix::markdown::StreamedDocument;
using Clock = std::chrono::steady_clock;

// Answer text with the mix a model writes: prose, lists, code and tables.
std::string answer_piece(size_t bytes) {
    static const std::string kPattern =
        "Some **prose** with `code` and a [link](https://example.test).\n\n"
        "- a point\n- another point\n\n```cpp\nint x = 1;\n```\n\n| a | b "
        "|\n|---|---|\n| 1 | 2 "
        "|\n\n";
    std::string out;
    while (out.size() < bytes) out += kPattern;
    out.resize(bytes);
    return out;
}

// One fenced code block of `bytes`, with the openers code is full of.
std::string code_block_answer(size_t bytes) {
    std::string out = "```cpp\n";
    while (out.size() + 4 < bytes) {
        out += "for (int i = 0; i < n; ++i) { a[i] = *p * b[i]; } // `x` $y #z\n";
    }
    out.resize(bytes - 4);
    out += "\n```";
    return out;
}

// One frame: apply the events, then build every row through the cache.
template <typename Document>
double frame_ms(AcpPanelModel& model, RowCache<Document>& cache, std::vector<AcpEvent> events) {
    auto start = Clock::now();
    ombrix::agent::apply_events(model, std::move(events));
    size_t blocks = 0;
    for (size_t i = 0; i < model.messages.size(); ++i) {
        const auto& m = model.messages[i];
        blocks += cache.refresh(i, m.revision, [&](Document& d) { d.update(m.text); })
                      .tree()
                      .blocks.size();
    }
    benchmark::DoNotOptimize(blocks);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Document>
double worst_stream_frame(const std::string& answer, size_t chunk, size_t chunks_per_frame) {
    AcpPanelModel model;
    RowCache<Document> cache;
    for (int i = 0; i < 20; ++i) model.append(i % 2 ? "assistant" : "user", answer_piece(2000));
    // One answer cut into consecutive chunks, as an agent streams it.
    double worst = 0;
    for (size_t sent = 0; sent < answer.size();) {
        std::vector<AcpEvent> events;
        for (size_t k = 0; k < chunks_per_frame && sent < answer.size(); ++k, sent += chunk) {
            events.push_back({AcpEvent::MessageChunk{answer.substr(sent, chunk)}});
        }
        worst = std::max(worst, frame_ms(model, cache, std::move(events)));
    }
    return worst;
}

template <typename Run>
void register_worst(const char* name, double& worst, Run run) {
    benchmark::RegisterBenchmark(name,
                                 [&worst, run](benchmark::State& s) {
                                     for (auto _ : s) worst = std::max(worst, run());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string mixed = answer_piece(1 << 20);
    const std::string code = code_block_answer(1 << 20);
    double stream_worst = 0;
    double burst_worst = 0;
    double code_worst = 0;
    register_worst("agent_panel_1MB_in_4KB_frames", stream_worst,
                   [&] { return worst_stream_frame<StreamedDocument>(mixed, 4096, 1); });
    // 10,000 chunks a second of 40 bytes each, for 3 seconds of pumps.
    register_worst("agent_panel_10k_chunks_per_second", burst_worst, [&] {
        return worst_stream_frame<StreamedDocument>(answer_piece(30'000 * 40), 40, 900);
    });
    register_worst("agent_panel_1MB_code_block_in_4KB_frames", code_worst,
                   [&] { return worst_stream_frame<StreamedDocument>(code, 4096, 1); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("goal agent_panel_stream_1mb_frame_worst: %.2f ms (target < 8 ms)\n", stream_worst);
    std::printf(
        "goal agent_panel_10k_chunks_per_s_frame_worst: %.2f ms (target "
        "< 16 ms)\n",
        burst_worst);
    std::printf(
        "goal agent_panel_stream_1mb_code_block_frame_worst: %.2f ms "
        "(target < 8 ms)\n",
        code_worst);
    return 0;
}
