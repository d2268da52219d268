// Another process creates 10,000 notes in a burst (new folders included);
// the vault is polled as the window does, and the figure is the time from
// the burst's end until every file has been reported and the vault's tree
// matches a fresh scan.
//   vault_watch [vault folder] [benchmark flags]
// The vault watched is a hard-link mirror of the given one (an empty vault
// without one) in a scratch folder of the benchmark's own, removed at the
// end; the burst goes into it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "bench_support.hpp"
#include "ombrix/vault/vault.hpp"

// Times how long a polled vault takes to catch up with a burst of new files, using one executable
// in two roles. Started with "--burst" it only writes the notes and exits; started otherwise it
// prepares a vault, runs the benchmark, and launches itself again as the writer in each round.
// Both roles build paths through file_path, so the parent knows every expected name before the
// child creates it. Each round must be followed by remove_burst, since all rounds reuse the same
// folder and names.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 200;
constexpr int kFiles = kFolders * kFilesPerFolder;

std::string g_self;
fs::path g_vault;

// Folder 7 and file 42 give "f07/note 042.md" under the burst folder.
fs::path file_path(const fs::path& burst, int folder, int file) {
    return burst / fmt::format("f{:02}", folder) / fmt::format("note {:03}.md", file);
}

// The child's side: make the folders and notes, then exit.
int write_burst(const fs::path& burst) {
    fs::create_directories(burst);
    for (int folder = 0; folder < kFolders; ++folder) {
        fs::create_directories(burst / fmt::format("f{:02}", folder));
        for (int file = 0; file < kFilesPerFolder; ++file) {
            std::ofstream out(file_path(burst, folder, file));
            out << "# Note " << folder << "-" << file << "\n\nLinks to [[note " << (file + 1) % 200
                << "]].\n";
            // The 1 becomes the child's exit code, which run_round treats as fatal, so a partly
            // written burst is never timed.
            if (!out) return 1;
        }
    }
    return 0;
}

pid_t spawn_burst(const fs::path& burst) {
    // All strings are in place before their pointers are taken, because growing the vector
    // afterwards could move them; args must also stay alive until posix_spawn returns.
    std::vector<std::string> args = {g_self, "--burst", burst.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start the burst process\n");
        std::exit(1);
    }
    return pid;
}

struct Round {
    double settle_s = 0;  // burst end → every file reported, tree consistent
    double burst_s = 0;
    // Counts each expected path once per round, however many events name it, whereas events counts
    // everything polled.
    size_t reported = 0;
    size_t events = 0;
    size_t polls = 0;
    bool consistent = false;
};

Round run_round(ombrix::vault::Vault& vault, const fs::path& burst) {
    Round round;
    std::unordered_set<std::string> wanted;
    for (int folder = 0; folder < kFolders; ++folder) {
        for (int file = 0; file < kFilesPerFolder; ++file) {
            // Resolved through the vault because events are matched by exact path text. The set is
            // filled before the child starts, so this work stays out of both timings.
            wanted.insert(vault.resolve_path(file_path(burst, folder, file)).native());
        }
    }
    // Returns whether anything arrived, even events for paths not in wanted, so the caller can
    // poll again at once while there is a backlog.
    auto poll = [&] {
        auto events = vault.poll_events();
        round.polls += 1;
        round.events += events.size();
        for (const auto& event : events) {
            if (wanted.erase(event.path.native()) > 0) round.reported += 1;
        }
        return !events.empty();
    };

    auto start = Clock::now();
    pid_t child = spawn_burst(burst);
    int status = 0;
    // The vault is polled all along, as the window's timer would.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto burst_end = Clock::now();
    round.burst_s = std::chrono::duration<double>(burst_end - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the burst process failed\n");
        std::exit(1);
    }
    // Bounds the wait: if a file is never reported, the round ends after 60 seconds with reported
    // below kFiles instead of hanging.
    auto deadline = burst_end + std::chrono::seconds(60);
    while (!wanted.empty() && Clock::now() < deadline) {
        if (!poll()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Read before the comparison below, so the cost of the fresh scan is not part of the figure.
    round.settle_s = std::chrono::duration<double>(Clock::now() - burst_end).count();
    round.consistent = vault.tree() == ombrix::vault::file_tree::scan(vault.root());
    return round;
}

// Leftover events would carry the same paths the next round waits for and could be counted as its
// files, so the queue is drained until a poll comes back empty.
void remove_burst(ombrix::vault::Vault& vault, const fs::path& burst) {
    std::error_code ec;
    fs::remove_all(burst, ec);
    // Let the removals arrive and be taken before the next round.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    while (!vault.poll_events().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void BM_BurstOfNewFiles(benchmark::State& state) {
    auto vault = ombrix::vault::Vault::open(g_vault);
    if (!vault || !vault->has_watcher()) {
        state.SkipWithError("the vault could not be opened with a watcher");
        return;
    }
    fs::path burst = vault->root() / fmt::format("vault-watch-burst-{}", ::getpid());
    Round last;
    size_t all_reported = 0;
    size_t rounds = 0;
    bool all_consistent = true;
    for (auto _ : state) {
        last = run_round(*vault, burst);
        // Under UseManualTime this is the only time reported for the iteration; the burst itself
        // is left out.
        state.SetIterationTime(last.settle_s);
        all_reported += last.reported;
        all_consistent = all_consistent && last.consistent;
        rounds += 1;
        state.PauseTiming();
        remove_burst(*vault, burst);
        state.ResumeTiming();
    }
    state.counters["files"] = kFiles;
    state.counters["reported"] = static_cast<double>(all_reported) / static_cast<double>(rounds);
    // This counter, polls and events describe the last round only, while reported is a mean over
    // all rounds.
    state.counters["burst_ms"] = last.burst_s * 1e3;
    state.counters["polls"] = static_cast<double>(last.polls);
    state.counters["events"] = static_cast<double>(last.events);
    std::printf(
        "burst of %d files: %zu/%d reported per round, tree %s a fresh scan; "
        "last round: burst %.1f ms, burst end to consistent tree %.2f ms, %zu polls, "
        "%zu events\n",
        kFiles, all_reported / rounds, kFiles, all_consistent ? "matches" : "DOES NOT match",
        last.burst_s * 1e3, last.settle_s * 1e3, last.polls, last.events);
    // Compares totals because the printed mean is an integer division: 49,999 reports over 5
    // rounds print as 9999, and the exact check is against 50,000.
    if (!all_consistent || all_reported != rounds * kFiles)
        state.SkipWithError("files were missed");
}
BENCHMARK(BM_BurstOfNewFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    g_self = fs::canonical("/proc/self/exe").string();
    // Handled before any scratch folder or benchmark setup, so the child does nothing but write
    // files.
    if (argc >= 3 && std::strcmp(argv[1], "--burst") == 0) return write_burst(argv[2]);

    const auto given = ombrix::bench::take_optional_folder_argument(argc, argv);
    const ombrix::bench::ScratchFolder scratch("vault-watch");
    g_vault = scratch.path / "vault";
    if (given) {
        if (!ombrix::bench::mirror_vault(fs::canonical(*given), g_vault)) return 1;
    } else {
        fs::create_directories(g_vault);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
