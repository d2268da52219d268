// Hostile inputs that must cost nothing: unlinked mentions and linking on a
// note that is one 20 MB line, and a per-vault state file of 100 MB of "[".
//   vault_hardening <vault folder> [benchmark flags]
// The vault is copied into a temporary folder (notes only) and the two
// hostile files are added to the copy. Times are medians of runs in this
// process; memory is the growth of the peak resident memory of one run in a
// child process. Prints the goal lines, then the Google Benchmark table.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <algorithm>

#include "bench_support.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/vault.hpp"
#include "shell_state/persisted_state.hpp"

namespace {

namespace fs = std::filesystem;
using ombrix::vault::Vault;

constexpr size_t kHugeLineBytes = 20u << 20;
constexpr size_t kStateFileBytes = 100u << 20;

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

struct Measured {
    double ms = -1;
    double extra_mb = -1;
};

// Median time of `work` over `runs` runs here, and how far the peak resident
// memory of one run in a child process rose above what the child started
// with.
// With no runs here, the child's own time is reported (for work that
// changes the vault).
Measured measure(int runs, const std::function<bool()>& work) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        auto start = std::chrono::steady_clock::now();
        if (!work()) return {};
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        long before = resident_kib();
        auto start = std::chrono::steady_clock::now();
        bool ok = work();
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        Measured m{ms, static_cast<double>(usage.ru_maxrss - before) / 1024.0};
        if (!ok) m.ms = -1;
        if (::write(fds[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(1);
        ::_exit(0);
    }
    ::close(fds[1]);
    Measured m;
    if (::read(fds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m = {};
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (m.ms >= 0 && !times.empty()) m.ms = times[times.size() / 2];
    return m;
}

// Mixed text, mostly words with some Chinese, one mention of the title at
// the very end, so the whole line is walked.
std::string huge_line() {
    std::string line;
    line.reserve(kHugeLineBytes + 64);
    const std::string chunk = "lorem ipsum dolor 知识库 sit amet [[link]] `code` ";
    while (line.size() < kHugeLineBytes) line += chunk;
    line += "Hugetarget.\n";
    return line;
}

void write_whole(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const auto source_argument = ombrix::bench::take_vault_argument(argc, argv);
    if (!source_argument) return 2;
    const std::filesystem::path source = *source_argument;

    const fs::path work =
        fs::temp_directory_path() / ("ombrix-hardening-" + std::to_string(::getpid()));
    fs::remove_all(work);
    std::error_code ec;
    fs::copy(source, work, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy %s: %s\n", source.c_str(), ec.message().c_str());
        return 1;
    }
    write_whole(work / "Huge line.md", huge_line());
    write_whole(work / "Hugetarget.md", "# Hugetarget\n");

    auto opened = Vault::open(work);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().full_message().c_str());
        return 1;
    }
    Vault vault = std::move(*opened);
    vault.preload_notes();  // a warm cache, as the sidebar sees it
    // One run first, so the children measure the query, not first-use costs.
    ombrix::vault::find_unlinked_mentions(vault, "Hugetarget");

    Measured mentions = measure(
        5, [&] { return !ombrix::vault::find_unlinked_mentions(vault, "Hugetarget").empty(); });

    Measured linking = measure(0, [&] {
        auto linked = ombrix::vault::link_mention_in_note(vault, "Huge line.md", "Hugetarget");
        return linked && *linked;
    });

    fs::path state_dir = work / "state";
    fs::create_directories(state_dir);
    write_whole(state_dir / ".ombrix_state.json", std::string(kStateFileBytes, '['));
    Measured state = measure(3, [&] {
        auto loaded = ombrix::app::load_persisted_state(state_dir);
        return !loaded && fs::exists(state_dir / ".ombrix_state.json.invalid");
    });

    std::printf("vault_hardening: %zu notes, a %zu MB single-line note, a %zu MB state file\n",
                vault.cache_size(), kHugeLineBytes >> 20, kStateFileBytes >> 20);
    std::printf("  link the mention in the huge note (in a child): %.1f ms, +%.1f MB peak\n",
                linking.ms, linking.extra_mb);
    std::printf("goal unlinked_mentions_20mb_line: %.1f ms (target < 200 ms)\n", mentions.ms);
    std::printf("goal unlinked_mentions_20mb_line_memory: %.1f MB (target < 50 MB)\n",
                mentions.extra_mb);
    std::printf("goal state_file_100mb_brackets: %.1f ms (target < 1000 ms)\n", state.ms);
    std::printf("goal state_file_100mb_brackets_memory: %.1f MB (target < 50 MB)\n",
                state.extra_mb);
    std::fflush(stdout);

    benchmark::RegisterBenchmark("unlinked_mentions_20mb_line", [&](benchmark::State& s) {
        for (auto _ : s) {
            benchmark::DoNotOptimize(ombrix::vault::find_unlinked_mentions(vault, "Hugetarget"));
        }
    })->Unit(benchmark::kMillisecond);
    ombrix::bench::run_benchmarks(argc, argv);
    fs::remove_all(work);
    return 0;
}
