#pragma once

// What every benchmark program shares, window or not: the vault argument,
// writing its input files, timing steps by their median or per iteration,
// running Google Benchmark and keeping each benchmark's time, and the goal
// lines.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace ombrix::bench {

using Clock = std::chrono::steady_clock;

// Whether the first argument names a folder: a Google Benchmark flag there
// (`--benchmark_filter=…`, `--benchmark_list_tests`) is never taken for one.
inline bool has_folder_argument(int argc, char** argv) {
    return argc >= 2 && argv[1][0] != '\0' && argv[1][0] != '-';
}

// The vault folder, the program's only argument besides Google Benchmark's
// flags; none (after printing the usage) when it is missing or a flag comes
// first.
inline std::optional<std::filesystem::path> vault_argument(int argc, char** argv) {
    if (!has_folder_argument(argc, argv)) {
        std::fprintf(stderr, "usage: %s VAULT [benchmark flags]\n", argv[0]);
        return std::nullopt;
    }
    return std::filesystem::path(argv[1]);
}

// The folder given as the first argument, taken out of argv so Google
// Benchmark sees only its own flags; none (argv left as it is) when there is
// none or a flag comes first.
inline std::optional<std::filesystem::path> take_optional_folder_argument(int& argc, char**& argv) {
    if (!has_folder_argument(argc, argv)) return std::nullopt;
    std::filesystem::path folder = argv[1];
    argv[1] = argv[0];
    --argc;
    ++argv;
    return folder;
}

// A fresh folder of the benchmark's own under the temporary folder, removed
// with everything in it when this goes away: benchmarks write their boards,
// notes and logs here, never into the vault they were given.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name)
        : path(std::filesystem::temp_directory_path() /
               ("ombrix-bench-" + std::string(name) + "-" + std::to_string(::getpid()))) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(path, ec);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path path;
};

// A copy of `source` at `out` made of hard links (so it costs no space and
// no time reading the notes), replacing what was there; false, with the
// reason on standard error, when it cannot be made (hard links need both on
// one file system). The program replaces a file by writing a new one and
// renaming it over the old, so what it writes into the copy never reaches
// `source`; a benchmark writes its files into the copy with `write_file`,
// never in place.
inline bool mirror_vault(const std::filesystem::path& source, const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out.parent_path(), ec);
    fs::copy(source, out, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
        std::fprintf(stderr, "Failed to mirror %s: %s\n", source.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// What a benchmark over a vault works on: a mirror of the vault it was
// given, and a home folder beside it, both in its scratch folder.
struct MirroredVault {
    std::filesystem::path vault;
    std::filesystem::path home;
};

// Whether the mirror keeps the vault's state file (a window over it then
// starts where the state says) or drops it.
enum class StateFile : bool { Keep, Drop };

// The vault given as the only argument, mirrored into `scratch` (see
// `mirror_vault`): the given vault is never written. None, with the reason
// on standard error, when no folder was given or no mirror could be made.
inline std::optional<MirroredVault> mirror_vault_argument(int argc, char** argv,
                                                          const ScratchFolder& scratch,
                                                          StateFile state = StateFile::Keep) {
    auto given = vault_argument(argc, argv);
    if (!given) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path source = std::filesystem::canonical(*given, ec);
    if (ec) {
        std::fprintf(stderr, "No vault at %s: %s\n", given->c_str(), ec.message().c_str());
        return std::nullopt;
    }
    MirroredVault mirror{scratch.path / "vault", scratch.path / "home"};
    if (!mirror_vault(source, mirror.vault)) return std::nullopt;
    if (state == StateFile::Drop) std::filesystem::remove(mirror.vault / ".ombrix_state.json", ec);
    return mirror;
}

// The vault folder as the first argument, taken out of argv so Google
// Benchmark sees only its own flags; none (after printing the usage) when
// it is missing.
inline std::optional<std::filesystem::path> take_vault_argument(int& argc, char**& argv) {
    if (!has_folder_argument(argc, argv)) {
        std::fprintf(stderr, "usage: %s <vault folder> [benchmark flags]\n", argv[0]);
        return std::nullopt;
    }
    std::filesystem::path folder = argv[1];
    argv[1] = argv[0];
    --argc;
    ++argv;
    return folder;
}

// Writes `text` to `path` whole, creating its folders. A file already there
// is replaced by a new one, never written in place, so writing into a
// hard-link mirror (see `mirror_vault`) leaves the vault it mirrors as it
// was.
inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The median wall time of `runs` calls of `f` (at least one), in
// milliseconds.
inline double median_ms(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(std::max(runs, 1)));
    for (int i = 0; i < std::max(runs, 1); ++i) {
        auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median of the times `runs` calls of `f` report (each times only its
// own part, leaving out its set-up), in milliseconds.
inline double median_part_ms(int runs, const std::function<Clock::duration()>& f) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(std::max(runs, 1)));
    for (int i = 0; i < std::max(runs, 1); ++i) {
        times.push_back(std::chrono::duration<double, std::milli>(f()).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Milliseconds per iteration of a Google Benchmark loop that summed `total`.
// (A loop that ran no iteration counts as one.)
inline double ms_per_iteration(Clock::duration total, int64_t iterations) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(std::max<int64_t>(iterations, 1));
}

// Runs `step` once per iteration of `state`'s loop, all of it timed; the
// milliseconds per iteration.
template <typename Step>
double time_each_iteration(benchmark::State& state, Step&& step) {
    Clock::duration total{};
    for (auto _ : state) {
        auto start = Clock::now();
        step();
        total += Clock::now() - start;
    }
    return ms_per_iteration(total, state.iterations());
}

// The console report, which also keeps each benchmark's adjusted real time
// per iteration in milliseconds, by benchmark name.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            ms[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                       benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                       benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    std::map<std::string, double> ms;
};

// Runs the registered benchmarks Google Benchmark's flags select, reporting
// to `reporter` (the console when none).
inline void run_benchmarks(int& argc, char** argv, GoalReporter* reporter = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (reporter) {
        benchmark::RunSpecifiedBenchmarks(reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
}

// Prints one goal line: "goal <name>: <value> <unit> (target < <target>
// <unit>)", the value with `decimals` decimals.
inline void print_goal(std::string_view name, double value, std::string_view unit, double target,
                       int decimals = 2) {
    std::printf("goal %.*s: %.*f %.*s (target < %g %.*s)\n", static_cast<int>(name.size()),
                name.data(), decimals, value, static_cast<int>(unit.size()), unit.data(), target,
                static_cast<int>(unit.size()), unit.data());
}

// Mixed Markdown in sections of 25 lines (a heading, CJK and English prose
// ending in `inline_tail`, lists, to-dos, a quote, code and a table) until
// `lines` lines or `bytes` bytes.
inline std::string mixed_note(size_t lines, size_t bytes, std::string_view inline_tail) {
    std::string text;
    size_t written = 0;
    for (int section = 0; written < lines && text.size() < bytes; ++section) {
        text += "## 第 " + std::to_string(section) + " 节 Section\n\n";
        text += "这是一段中文正文，用来测试换行与字体嵌入。Mixed English text follows it, ";
        text += inline_tail;
        text += "\n\n";
        text += "- 列表项目一\n- list item two with more words\n- [ ] 待办事项\n- [x] done\n\n";
        text += "1. first\n2. second\n\n";
        text += "> 引用一段话 quoted text\n\n";
        text += "```cpp\nint main() {\n    return 0;\n}\n```\n\n";
        text += "| 列 A | 列 B |\n| --- | --- |\n| 1 | 2 |\n\n";
        written += 25;
    }
    return text;
}

}  // namespace ombrix::bench
