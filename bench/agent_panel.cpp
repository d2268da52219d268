// The agent panel while an answer streams in: frames of the program's
// window (offscreen, the panel in the right sidebar's AI tab) in which the
// event pump's queued events are applied and the frame is drawn, as the
// program does every 90 ms. The pump asks for the panel alone to be drawn
// again; the window's other parts are kept. Run with
// QT_QPA_PLATFORM=offscreen.
//
//   agent_panel
//
// Streams, each after 20 rows of earlier questions and answers: a 1 MB
// answer arriving 4 KB a frame; 10,000 small chunk notifications a second
// (900 per 90 ms pump, 3 seconds of them); a 1 MB answer that is one fenced
// code block, 4 KB a frame. For each, the worst frame is a goal; the median
// frame and the worst of the panel's model and parsing alone (without
// drawing) are printed beside it. The window works in a temporary vault of
// its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/agent/panel_model.hpp"
#include "main/allocator.hpp"
#include "ombrix/markdown/streamed_answer.hpp"
#include "ui/agent/agent_ops.hpp"
#include "ui/agent/agent_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using agent::AcpEvent;
using agent::AcpPanelModel;
using agent::RowCache;
using markdown::StreamedAnswer;
using Clock = std::chrono::steady_clock;
using Cx = ui::Context<app::AppWindow>;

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

struct Stream {
    const std::string* answer;
    size_t chunk;             // bytes per chunk notification
    size_t chunks_per_frame;  // notifications one pump applies
};

// The pumps' events: the answer cut into consecutive chunks, as an agent
// streams it.
std::vector<std::vector<AcpEvent>> pumps(const Stream& s) {
    std::vector<std::vector<AcpEvent>> out;
    for (size_t sent = 0; sent < s.answer->size();) {
        std::vector<AcpEvent> events;
        for (size_t k = 0; k < s.chunks_per_frame && sent < s.answer->size();
             ++k, sent += s.chunk) {
            events.push_back({AcpEvent::MessageChunk{s.answer->substr(sent, s.chunk)}});
        }
        out.push_back(std::move(events));
    }
    return out;
}

void add_earlier_rows(AcpPanelModel& model) {
    for (int i = 0; i < 20; ++i) model.append(i % 2 ? "assistant" : "user", answer_piece(2000));
    model.append("user", "And now the long one?");
}

struct Frames {
    double worst = -1;
    double median = -1;
};

// The window's frames: each pump's events applied as the event pump
// applies them, then the frame it asked for drawn.
Frames window_frames(const fs::path& dir, const Stream& s) {
    fs::remove_all(dir);
    bench::write_file(dir / "vault" / "Note.md", "# Note\n\nText.\n");
    auto window =
        bench::BenchWindow::open(dir / "vault", {.home = dir / "home", .record_elements = false});
    if (!window) return {};
    window->change([](app::AppWindow& w, Cx&) {
        w.chrome->right_sidebar_open = true;
        w.right_sidebar->right_panel_tab = app::RightPanelTab::Ai;
        add_earlier_rows(w.agent->model);
    });
    window->frame();
    std::vector<double> times;
    for (std::vector<AcpEvent>& events : pumps(s)) {
        const auto start = Clock::now();
        window->update(
            [&](app::AppWindow& w, Cx& cx) { app::apply_agent_events(w, std::move(events), cx); });
        window->tw().draw_if_needed();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {.worst = times.back(), .median = times[times.size() / 2]};
}

// The worst pump of the panel's model and parsing alone: the events
// applied, then every answer brought up to date through the row cache.
double worst_model_pump(const Stream& s) {
    AcpPanelModel model;
    RowCache<StreamedAnswer> cache;
    add_earlier_rows(model);
    double worst = 0;
    for (std::vector<AcpEvent>& events : pumps(s)) {
        const auto start = Clock::now();
        agent::apply_events(model, std::move(events));
        size_t blocks = 0;
        for (size_t i = 0; i < model.messages.size(); ++i) {
            const auto& m = model.messages[i];
            blocks +=
                cache.refresh(i, m.revision, [&](StreamedAnswer& a) { a.update(m.text); }).size();
        }
        benchmark::DoNotOptimize(blocks);
        worst = std::max(worst,
                         std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return worst;
}

struct Figures {
    Frames frames;
    double model = 0;
};

void register_stream(const char* name, const fs::path& dir, Stream s, Figures& figures) {
    benchmark::RegisterBenchmark(name,
                                 [dir, s, &figures](benchmark::State& state) {
                                     for (auto _ : state) {
                                         figures.frames = window_frames(dir, s);
                                         figures.model =
                                             std::max(figures.model, worst_model_pump(s));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
    // The heap set up as the program sets it up before opening a vault.
    app::configure_allocator();
    const fs::path dir = fs::temp_directory_path() / "ombrix_bench_agent_panel";
    const std::string mixed = answer_piece(1 << 20);
    const std::string burst = answer_piece(30'000 * 40);
    const std::string code = code_block_answer(1 << 20);
    Figures stream, chunks, code_block;
    register_stream("agent_panel_1MB_in_4KB_frames", dir, {&mixed, 4096, 1}, stream);
    // 10,000 chunks a second of 40 bytes each, for 3 seconds of pumps.
    register_stream("agent_panel_10k_chunks_per_second", dir, {&burst, 40, 900}, chunks);
    register_stream("agent_panel_1MB_code_block_in_4KB_frames", dir, {&code, 4096, 1}, code_block);
    bench::run_benchmarks(argc, argv);
    std::error_code ec;
    fs::remove_all(dir, ec);
    for (const auto& [name, f] : {std::pair{"1 MB in 4 KB", &stream},
                                  {"10k chunks a second", &chunks},
                                  {"1 MB code block", &code_block}}) {
        std::printf("%s: median frame %.2f ms; model and parsing alone, worst pump %.2f ms\n", name,
                    f->frames.median, f->model);
    }
    bench::print_goal("agent_panel_stream_1mb_frame_worst", stream.frames.worst, "ms", 8);
    bench::print_goal("agent_panel_10k_chunks_per_s_frame_worst", chunks.frames.worst, "ms", 16);
    bench::print_goal("agent_panel_stream_1mb_code_block_frame_worst", code_block.frames.worst,
                      "ms", 8);
    return 0;
}
