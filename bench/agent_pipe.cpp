// The agent connection's pipe as the window feels it: a prompt's round trip,
// a long streamed answer, a large file the agent reads from the vault, ten
// lines read from a 200 MB note, and a disconnect while a 50 MB line
// arrives.
//
//   agent_pipe [VAULT] [benchmark flags]
//
// Runs the scripted fake agent in a temporary folder of its own (the 1 MB
// and 200 MB notes are written there), removed at the end; a vault given
// is left alone, since the agent works on notes of known sizes. Ends with
// one goal line per target.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/agent/acp_client.hpp"

namespace {

namespace fs = std::filesystem;
using ombrix::agent::AcpClient;
using ombrix::agent::AcpConfig;
using ombrix::agent::AcpConnectionState;
using ombrix::agent::AcpEvent;
using Clock = std::chrono::steady_clock;

// Answers the two requests that set up a session. Connection puts a scenario's own commands
// directly after this text, so it must end with a newline.
constexpr const char* kHandshake = R"(expect initialize
reply {"protocolVersion":1}
expect session/new
reply {"sessionId":"bench"}
)";

// Samples in milliseconds, filled by the benchmarks and reduced to goal lines at the end of main.
// They add up over all iterations and over repeated calls of the same benchmark function.
struct Figures {
    std::vector<double> round_trip_ms;
    std::vector<double> transcript_ms;
    std::vector<double> transcript_gap_ms;
    std::vector<double> file_read_ms;
    std::vector<double> ten_line_read_ms;
    std::vector<double> disconnect_ms;
};

// True while `pid` runs (a zombie has ended).
bool process_running(pid_t pid) {
    // The stat line reads "PID (name) STATE ...". The name may itself hold parentheses, so the
    // last ')' is the one that counts: in "42 (a) b) S 1" the state S sits two characters after
    // it. Once the process is gone and reaped the file can't be opened, the line stays empty and
    // the answer is false.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    return stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// The read times ("read MICROSECONDS") the fake agent logged, in ms.
std::vector<double> logged_reads(const fs::path& log) {
    std::vector<double> reads;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        // "read 1500" becomes 1.5; lines that start otherwise are skipped.
        if (line.starts_with("read ")) reads.push_back(std::stod(line.substr(5)) / 1000.0);
    }
    return reads;
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper
// middle value, 3 for {1, 2, 3, 4}, and no samples give 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The stream is closed on return, so an agent started afterwards finds the whole script on disk.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A connected client running `script` after the handshake.
class Connection {
public:
    // Writes the script, starts the agent on it and returns once the Connected event has arrived,
    // so callers can send a prompt at once.
    Connection(const fs::path& folder, const std::string& name, const std::string& script)
        : log_(folder / (name + ".log")) {
        fs::path script_path = folder / (name + ".script");
        write_file(script_path, std::string(kHandshake) + script);
        // Must come before connect: lines left by an earlier iteration would otherwise count as
        // this agent's reads or give a stale pid.
        fs::remove(log_);
        client_.connect(AcpConfig{.program = OMBRIX_FAKE_AGENT_PATH,
                                  .args = {script_path.string(), log_.string()},
                                  .cwd = folder / "vault"});
        wait_for([](const AcpEvent& e) {
            auto* state = std::get_if<AcpEvent::State>(&e.value);
            return state &&
                   std::holds_alternative<AcpConnectionState::Connected>(state->state.value);
        });
    }

    AcpClient& client() { return client_; }
    const fs::path& log() const { return log_; }

    // Spins on the event queue until `done` holds for an event.
    template <typename Done>
    void wait_for(Done done) {
        // Gives up after 30 seconds and ends the whole program, since the goals would mean nothing
        // without an answering agent. Events drained before the match, and those behind it in the
        // same batch, are dropped, so don't wait here for two things that may arrive together.
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            for (const auto& event : client_.drain_events()) {
                if (done(event)) return;
            }
            // Yields rather than sleeps, because a sleep would add its own length to round trips
            // that are meant to stay under a millisecond.
            std::this_thread::yield();
        }
        std::fprintf(stderr, "agent_pipe: the agent stopped answering\n");
        std::exit(1);
    }

private:
    fs::path log_;
    AcpClient client_;
};

bool is_turn_finished(const AcpEvent& e) {
    return std::holds_alternative<AcpEvent::TurnFinished>(e.value);
}

// One connection serves all iterations of a call, which keeps starting the agent and the handshake
// out of the samples.
void round_trip(benchmark::State& state, const fs::path& folder, Figures& figures) {
    Connection connection(folder, "round_trip", "echo\n");
    for (auto _ : state) {
        auto start = Clock::now();
        (void)connection.client().send_prompt("ping");
        connection.wait_for(is_turn_finished);
        figures.round_trip_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
}

// 10 MB of answer in 4 KB chunks, drained the way a window would: whatever
// is queued, every millisecond.
void transcript(benchmark::State& state, const fs::path& folder, Figures& figures) {
    // 2560 chunks of 4096 bytes make 10,485,760 bytes, the total checked after the turn.
    constexpr int kChunks = 2560;
    for (auto _ : state) {
        state.PauseTiming();
        // The doubled braces are fmt's escapes for literal ones in the JSON. The id 3 has to match
        // the prompt's request, which follows the two requests of the handshake.
        Connection connection(
            folder, "transcript",
            fmt::format(
                "expect session/prompt\nchunks {} 4096\nsend "
                "{{\"jsonrpc\":\"2.0\",\"id\":3,\"result\":{{\"stopReason\":\"end_turn\"}}}}\n",
                kChunks));
        state.ResumeTiming();
        // The goal figures come from this clock. The benchmark's own timer also covers the
        // connection's destruction at the end of the loop body.
        auto start = Clock::now();
        (void)connection.client().send_prompt("tell me everything");
        auto last_arrival = start;
        double worst_gap = 0;
        size_t bytes = 0;
        bool finished = false;
        while (!finished) {
            auto events = connection.client().drain_events();
            auto now = Clock::now();
            if (!events.empty()) {
                // No gap is counted until some text has arrived, so the wait for the first chunk
                // shows up in the total time but not in the longest gap.
                if (bytes > 0) {
                    worst_gap = std::max(
                        worst_gap,
                        std::chrono::duration<double, std::milli>(now - last_arrival).count());
                }
                last_arrival = now;
            }
            for (const auto& event : events) {
                if (auto* chunk = std::get_if<AcpEvent::MessageChunk>(&event.value)) {
                    bytes += chunk->text.size();
                }
                // The rest of the batch is still walked after the turn has finished, so its text
                // counts towards the total.
                finished = finished || is_turn_finished(event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        figures.transcript_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        figures.transcript_gap_ms.push_back(worst_gap);
        if (bytes != static_cast<size_t>(kChunks) * 4096) {
            state.SkipWithError("the transcript arrived incomplete");
        }
    }
}

// The agent reads a 1 MB note from the vault; timed on the agent's side from
// its request to the client's whole answer.
void file_read(benchmark::State& state, const fs::path& folder, Figures& figures) {
    // Two iterations of 30 reads give the median 60 samples.
    constexpr int kReads = 30;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(folder / "file_read.log");
        state.ResumeTiming();
        Connection connection(folder, "file_read", fmt::format("reads big.md {}\n", kReads));
        std::vector<double> reads;
        auto deadline = Clock::now() + std::chrono::seconds(30);
        // The log is read again from its start at each poll, so the list is replaced, not appended
        // to. Polling every 2 ms doesn't blur the figures, as the agent measures the reads itself.
        while (reads.size() < kReads && Clock::now() < deadline) {
            reads = logged_reads(connection.log());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (reads.size() < kReads) state.SkipWithError("the reads never finished");
        figures.file_read_ms.insert(figures.file_read_ms.end(), reads.begin(), reads.end());
    }
}

// The agent asks for lines 2–11 of a 200 MB note, timed on its side.
void ten_line_read(benchmark::State& state, const fs::path& folder, Figures& figures) {
    constexpr int kReads = 20;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(folder / "ten_lines.log");
        state.ResumeTiming();
        Connection connection(folder, "ten_lines", fmt::format("linereads huge.md {}\n", kReads));
        std::vector<double> reads;
        // The goal takes the worst of these 20 reads, so a single slow one decides it.
        auto deadline = Clock::now() + std::chrono::seconds(60);
        while (reads.size() < kReads && Clock::now() < deadline) {
            reads = logged_reads(connection.log());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (reads.size() < kReads) state.SkipWithError("the reads never finished");
        figures.ten_line_read_ms.insert(figures.ten_line_read_ms.end(), reads.begin(), reads.end());
    }
}

// The agent starts a 50 MB line; the window disconnects while it arrives.
// Timed from `disconnect` until the agent has ended.
void disconnect_mid_line(benchmark::State& state, const fs::path& folder, Figures& figures) {
    for (auto _ : state) {
        state.PauseTiming();
        // The agent logs its pid before it waits for the prompt, so the pid is known before the
        // long line starts. 52428800 bytes are 50 MB.
        Connection connection(folder, "disconnect", "pid\nexpect session/prompt\nline 52428800\n");
        pid_t pid = 0;
        while (pid == 0) {
            std::ifstream log(connection.log());
            for (std::string line; std::getline(log, line);) {
                if (line.starts_with("pid ")) pid = std::stoi(line.substr(4));
            }
        }
        (void)connection.client().send_prompt("send the long line");
        // Let the line start flowing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.ResumeTiming();
        auto start = Clock::now();
        connection.client().disconnect();
        // An agent that outlives the disconnect is recorded at about 5000 ms, far beyond the 1000
        // ms target, so the failure shows in the goal line instead of hanging the run.
        auto deadline = start + std::chrono::seconds(5);
        while (process_running(pid) && Clock::now() < deadline) std::this_thread::yield();
        figures.disconnect_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    (void)ombrix::bench::take_optional_folder_argument(argc, argv);
    benchmark::Initialize(&argc, argv);
    const ombrix::bench::ScratchFolder scratch("agent-pipe");
    const fs::path& folder = scratch.path;
    fs::create_directories(folder / "vault");
    std::string note;
    note.reserve(1 << 20);
    while (note.size() < (1u << 20)) note += "一行笔记 with some text, [[links]] and #tags.\n";
    // The cut may fall inside a three-byte character. The loop drops continuation bytes until a
    // lead or ASCII byte is last, and the newline then replaces that byte: a tail of E4 B8 loses
    // B8, and E4 becomes the newline. The note stays valid UTF-8, at most two bytes short of 1 MB.
    note.resize(1 << 20);
    while (!note.empty() && (static_cast<unsigned char>(note.back()) & 0xC0) == 0x80)
        note.pop_back();
    note.back() = '\n';
    write_file(folder / "vault/big.md", note);
    {
        // Scoped so that the stream is flushed and closed before an agent reads the note.
        std::ofstream huge(folder / "vault/huge.md", std::ios::binary);
        std::string block;
        // One block of whole lines, a little over 1 MB, is built once and written repeatedly, so
        // the 200 MB never sit in memory. The line numbers start again at 0 with each block.
        for (int i = 0; block.size() < (1u << 20); ++i) {
            block += fmt::format("line {} of a very long note, with [[links]] and text\n", i);
        }
        for (size_t written = 0; written < 200'000'000; written += block.size()) huge << block;
    }

    // The registered lambdas hold this and the folder by reference, so both must live until
    // RunSpecifiedBenchmarks has returned.
    Figures figures;
    // The library picks the iteration count here; the slower benchmarks below set a fixed one to
    // bound the run's length.
    benchmark::RegisterBenchmark("agent_round_trip", [&](benchmark::State& s) {
        round_trip(s, folder, figures);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("agent_transcript_10MB",
                                 [&](benchmark::State& s) { transcript(s, folder, figures); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("agent_file_read_1MB",
                                 [&](benchmark::State& s) { file_read(s, folder, figures); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("agent_ten_line_read_200MB",
                                 [&](benchmark::State& s) { ten_line_read(s, folder, figures); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(
        "agent_disconnect_mid_50MB_line",
        [&](benchmark::State& s) { disconnect_mid_line(s, folder, figures); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // A benchmark left out by a filter flag has no samples, and its goal then prints as 0.
    auto worst = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    // Targets are printed beside the figures but not enforced: a missed one doesn't change the
    // exit status.
    std::printf("goal agent_round_trip_median: %.3f ms (target < 1 ms)\n",
                median(figures.round_trip_ms));
    std::printf("goal transcript_10mb_4kb_chunks_drained: %.1f ms (target < 1000 ms)\n",
                worst(figures.transcript_ms));
    std::printf("goal transcript_longest_gap: %.1f ms (target < 50 ms)\n",
                worst(figures.transcript_gap_ms));
    std::printf("goal file_read_1mb_median: %.2f ms (target < 20 ms)\n",
                median(figures.file_read_ms));
    std::printf("goal ten_line_read_200mb_worst: %.2f ms (target < 50 ms)\n",
                worst(figures.ten_line_read_ms));
    std::printf("goal disconnect_mid_50mb_line_worst: %.1f ms (target < 1000 ms)\n",
                worst(figures.disconnect_ms));
    return 0;
}
