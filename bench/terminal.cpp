// The built-in terminal under a flood: commands through the runner and the
// window's drain, and the colour parser on its own.
//   terminal [benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "ombrix/terminal/ansi.hpp"
#include "ombrix/terminal/command_runner.hpp"
#include "ombrix/terminal/terminal_drain.hpp"
#include "ombrix/terminal/terminal_state.hpp"

namespace {

using namespace ombrix::terminal;
using Clock = std::chrono::steady_clock;

// Times two separate paths: shell commands that print 100,000,000 bytes, carried from the runner's
// queue into a terminal state, and generated text handed straight to the line parser. The main
// function makes one command run first to see how far it raises peak memory, then lets Google
// Benchmark run the registered cases, and last repeats the measurements by hand, keeping the
// fastest times for the goal lines. The order matters because a process's peak memory never falls,
// so a larger earlier load would hide the growth of that run.
const std::string kYes = "yes | head -c 100000000";
// 79 characters and a line feed per line.
const std::string kWideLines = "yes \"$(printf '%079d' 0)\" | head -c 100000000";

// Runs one command and drains it the way the window does (woken by the
// queue, one apply per wakeup) until its exit is applied. Returns seconds.
double run_through_window(const std::string& command) {
    CommandRunner runner;
    std::mutex mutex;
    std::condition_variable cv;
    size_t wakeups = 0;
    // The callback only counts and notifies, and the draining stays in the loop below. Counting
    // under the mutex keeps a wakeup from slipping in between the wait's test and its sleep.
    runner.queue().set_wakeup([&] {
        std::lock_guard lock(mutex);
        ++wakeups;
        cv.notify_one();
    });
    TerminalState state;
    const std::filesystem::path root = std::filesystem::temp_directory_path();
    // Starting the shell is part of the measured time; building the runner and the state is not.
    auto start = Clock::now();
    state.command_started(
        runner.start({.command = command, .working_dir = root, .shell = "/bin/sh"}));
    while (state.running) {
        size_t seen;
        {
            std::lock_guard lock(mutex);
            // The count is taken before the drain. If it reads 5 and output arrives during the
            // drain, the count becomes 6 and the wait below returns at once; read after the drain,
            // that wakeup would pass as already handled and the loop could sleep with output still
            // queued.
            seen = wakeups;
        }
        drain_terminal(state, runner.queue(), root);
        // This drain may have applied the exit, after which no further wakeup need come to end the
        // wait.
        if (!state.running) break;
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return wakeups != seen; });
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(state.lines.size());
    return seconds;
}

long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports this high-water mark in KiB, so two readings differ only if the peak rose
    // between them.
    return usage.ru_maxrss;
}

// Appends whole lines, so the result can pass `bytes` by less than one line: 100,000,000 asked for
// gives 1,428,572 lines of 70 bytes, or 100,000,040.
std::string plain_text(size_t bytes) {
    std::string line = "2024-05-01 12:00:00 INFO compiling src/module/file.cpp with -O2 -Wall\n";
    std::string out;
    while (out.size() < bytes) out += line;
    return out;
}

std::string sgr_text(size_t bytes) {
    std::string line =
        "\x1b[1;32m✓\x1b[0m \x1b[36msrc/a.cpp\x1b[0m:\x1b[33m12\x1b[0m \x1b[31merror\x1b[0m "
        "\x1b[90mdetails\x1b[0m\n";
    std::string out;
    while (out.size() < bytes) out += line;
    return out;
}

// Seconds to parse `text` line by line, as the window does.
double parse_seconds(const std::string& text) {
    auto start = Clock::now();
    size_t segments = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a line feed runs to the end of the text; `at` then becomes size + 1
        // and the loop ends.
        if (end == std::string::npos) end = text.size();
        segments += parse_ansi_line(std::string_view(text).substr(at, end - at), 0xcdd6f4).size();
        at = end + 1;
    }
    benchmark::DoNotOptimize(segments);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_YesThroughRunner(benchmark::State& state) {
    // The case uses manual time, so only the seconds returned here count, without the runner's
    // construction and teardown.
    for (auto _ : state) state.SetIterationTime(run_through_window(kYes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100'000'000);
}
BENCHMARK(BM_YesThroughRunner)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WideLinesThroughRunner(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(run_through_window(kWideLines));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100'000'000);
}
BENCHMARK(BM_WideLinesThroughRunner)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParsePlain(benchmark::State& state) {
    std::string text = plain_text(8 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(parse_seconds(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsePlain)->Unit(benchmark::kMillisecond);

void BM_ParseSgrDense(benchmark::State& state) {
    std::string text = sgr_text(8 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(parse_seconds(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSgrDense)->Unit(benchmark::kMillisecond);

// Keeps the fastest run, since other load on the machine only adds time. With `runs` at 0 the
// starting value of 1e9 comes back.
double best_of(int runs, const std::function<double()>& once) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) best = std::min(best, once());
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Memory first, before anything else has raised the peak.
    long before = peak_rss_kib();
    double yes_seconds = run_through_window(kYes);
    long extra_mib = (peak_rss_kib() - before) / 1024;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Two more runs and the memory run above make this the best of three.
    yes_seconds = std::min(yes_seconds, best_of(2, [] { return run_through_window(kYes); }));
    double wide_seconds = best_of(3, [] { return run_through_window(kWideLines); });
    const std::string plain = plain_text(100'000'000);
    double plain_seconds = best_of(3, [&] { return parse_seconds(plain); });
    const std::string sgr = sgr_text(100'000'000);
    double sgr_seconds = best_of(3, [&] { return parse_seconds(sgr); });

    std::printf("parse_ansi_line: plain %.0f MB/s, SGR-dense %.0f MB/s\n",
                plain.size() / 1e6 / plain_seconds, sgr.size() / 1e6 / sgr_seconds);
    std::printf("goal yes_100mb_through_runner: %.0f ms (target < 2000 ms)\n", yes_seconds * 1e3);
    std::printf("goal yes_100mb_extra_peak_memory: %ld MiB (target < 64 MiB)\n", extra_mib);
    std::printf("goal lines_80b_100mb_through_runner: %.0f ms (target < 1000 ms)\n",
                wide_seconds * 1e3);
    // 300 MB/s and 150 MB/s, as the time to parse 100 MB.
    std::printf("goal parse_ansi_plain_100mb: %.0f ms (target < 333 ms)\n",
                plain_seconds * 1e3 * 100'000'000 / plain.size());
    // Scales the time to exactly 100,000,000 bytes, because the generated text ends on a whole
    // line and may be slightly longer.
    std::printf("goal parse_ansi_sgr_dense_100mb: %.0f ms (target < 667 ms)\n",
                sgr_seconds * 1e3 * 100'000'000 / sgr.size());
    return 0;
}
