// The vault-wide queries behind the sidebars and the search dialog, over a
// warm note cache, against `grep -rF` over the same folder.
//   vault_queries <vault folder> [benchmark flags]
// Every query runs on the calling thread alone. Prints a summary (median
// of several runs), then the Google Benchmark table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/search.hpp"
#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ombrix/vault/vault.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ombrix::vault::Vault;

constexpr const char* kCommonWord = "project";
constexpr const char* kMissingWord = "quokkaphant";
constexpr const char* kBacklinkTitle = "Note 00042";

struct Timing {
    double median_ms = 0;
    double best_ms = 0;
};

// Median and best of several runs.
Timing time_runs(int runs, const std::function<void()>& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        fn();
        auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

// "median ms (best ms)".
std::string timing_text(const Timing& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8.2f ms (best %7.2f)", t.median_ms, t.best_ms);
    return buf;
}

// Runs `grep -rF word folder`, reading and dropping its output through a
// pipe (grep stops early when its output is /dev/null).
bool run_grep(const std::string& word, const fs::path& folder) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string grep = "grep", flags = "-rF", dir = folder.string();
    std::string pattern = word;
    char* args[] = {grep.data(), flags.data(), pattern.data(), dir.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "grep", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    char buf[65536];
    while (::read(fds[0], buf, sizeof buf) > 0) {}
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto folder_argument = ombrix::bench::take_vault_argument(argc, argv);
    if (!folder_argument) return 2;
    const std::filesystem::path folder = *folder_argument;

    auto opened = Vault::open(folder);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().full_message().c_str());
        return 1;
    }
    Vault vault = std::move(*opened);

    // Warm the cache: every note read once.
    auto warm_start = std::chrono::steady_clock::now();
    auto none = ombrix::vault::search_vault(vault, kMissingWord);
    double warm_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - warm_start)
            .count();
    std::printf("vault_queries: %zu notes cached in %.0f ms (cold search, %zu hits)\n",
                vault.cache_size(), warm_ms, none.size());

    // The note a link by that name opens; its backlinks are the ones timed.
    const auto resolver = vault.link_resolver();
    const auto backlink_file = resolver->resolve(kBacklinkTitle);
    const std::filesystem::path backlink_note =
        backlink_file ? resolver->path(*backlink_file) : std::filesystem::path();

    size_t sink = 0;
    auto search_common = [&] { sink += ombrix::vault::search_vault(vault, kCommonWord).size(); };
    auto search_missing = [&] { sink += ombrix::vault::search_vault(vault, kMissingWord).size(); };
    auto backlinks = [&] {
        sink += ombrix::vault::find_backlink_mentions(vault, backlink_note).size();
    };
    auto tags = [&] { sink += ombrix::vault::collect_tag_counts(vault).size(); };
    auto tasks = [&] { sink += ombrix::vault::find_open_tasks(vault).size(); };

    const int runs = 9;
    // Searching for a word found nowhere reads every note: 20 ms up to
    // 30,000 notes, 40 ms on 100,000.
    const double missing_word_target_ms = vault.cache_size() > 30'000 ? 40 : 20;
    // Each query beside `grep -rF` for the same text over the same folder,
    // timed in the same run.
    struct Query {
        const char* goal;
        const char* label;
        std::function<void()> run;
        std::function<size_t()> count;
        std::string grep_text;
        double target_ms;
        Timing ours, grep;
    };
    std::vector<Query> queries = {
        {"vault_search_common_word", "search \"project\" (common word)", search_common,
         [&] { return ombrix::vault::search_vault(vault, kCommonWord).size(); }, kCommonWord, 2},
        {"vault_search_missing_word", "search \"quokkaphant\" (nowhere)", search_missing,
         [&] { return ombrix::vault::search_vault(vault, kMissingWord).size(); }, kMissingWord,
         missing_word_target_ms},
        {"vault_backlinks", "backlinks of \"Note 00042\"", backlinks,
         [&] { return ombrix::vault::find_backlink_mentions(vault, backlink_note).size(); },
         kBacklinkTitle, 20},
        {"vault_all_tags", "all tags", tags,
         [&] { return ombrix::vault::collect_tag_counts(vault).size(); }, "#", 20},
    };
    for (auto& q : queries) {
        q.ours = time_runs(runs, q.run);
        q.grep = time_runs(3, [&] { run_grep(q.grep_text, folder); });
        std::printf("  %-36s %s  (%zu results)\n", q.label, timing_text(q.ours).c_str(), q.count());
        std::printf("  %-36s %s\n", ("grep -rF \"" + q.grep_text + "\"").c_str(),
                    timing_text(q.grep).c_str());
    }
    std::printf("  all open tasks:                      %s  (%zu tasks)\n",
                timing_text(time_runs(runs, tasks)).c_str(),
                ombrix::vault::find_open_tasks(vault).size());
    for (const auto& q : queries) {
        std::printf("%s: %.3fx the time of grep -rF\n", q.goal,
                    q.ours.median_ms / q.grep.median_ms);
    }
    for (const auto& q : queries) {
        std::printf("goal %s: %.2f ms (target < %g ms)\n", q.goal, q.ours.median_ms, q.target_ms);
    }
    std::fflush(stdout);

    auto add = [&](const char* name, std::function<void()> fn) {
        benchmark::RegisterBenchmark(name, [fn](benchmark::State& state) {
            for (auto _ : state) fn();
        })->Unit(benchmark::kMillisecond);
    };
    add("search_common_word", search_common);
    add("search_missing_word", search_missing);
    add("backlinks_of_one_note", backlinks);
    add("collect_tag_counts", tags);
    add("find_open_tasks", tasks);
    add("grep_rF_missing_word", [&] { run_grep(kMissingWord, folder); });

    ombrix::bench::run_benchmarks(argc, argv);
    benchmark::DoNotOptimize(sink);
    return 0;
}
