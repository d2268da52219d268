// The release download path: an archive streamed through SHA-256 into the
// work folder, as the updater does with curl's output.
//   update [benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ombrix/core/sha256_stream.hpp"
#include "ombrix/update/download.hpp"

namespace {

namespace fs = std::filesystem;
namespace update = ombrix::update;

constexpr size_t kArchiveBytes = 200u * 1000 * 1000;

struct Fixture {
    fs::path folder;
    fs::path archive;
    std::string digest;
};

// A 200 MB file of varied bytes and its digest, written in pieces.
Fixture make_fixture() {
    Fixture f;
    // The process id keeps runs going on at the same time out of each other's folders.
    f.folder = fs::temp_directory_path() / ("ombrix-bench-update-" + std::to_string(::getpid()));
    fs::create_directories(f.folder);
    f.archive = f.folder / "release.tar.gz";
    std::ofstream out(f.archive, std::ios::binary);
    ombrix::core::Sha256Stream hash;
    std::string piece(1 << 20, '\0');
    // A fixed seed gives the same bytes, and so the same digest, on every run. It must not be
    // zero: the shifts and xors below would then yield only zeros.
    uint64_t x = 0x9e3779b97f4a7c15ull;
    for (size_t written = 0; written < kArchiveBytes; written += piece.size()) {
        for (char& c : piece) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = static_cast<char>(x);
        }
        // The size is no multiple of the 1 MiB piece: 190 full pieces make 199,229,440 bytes, so
        // the last pass writes and hashes only 770,560.
        size_t n = std::min(piece.size(), kArchiveBytes - written);
        out.write(piece.data(), static_cast<std::streamsize>(n));
        hash.update(std::string_view(piece.data(), n));
    }
    // Taken from the bytes in memory, not read back from disk. The stream closes on return, so the
    // archive is complete before a caller opens it.
    f.digest = hash.finish_hex();
    return f;
}

long max_rss_kib() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in KiB. It is a peak and never falls, so only a rise between two calls
    // says anything.
    return usage.ru_maxrss;
}

// One verified copy of the archive from a local feed: read, hash, write to
// "<dest>.part", compare, rename.
double verified_copy_ms(const Fixture& f) {
    update::JsonRelease release{.version = "9.9.9",
                                .url = f.archive.string(),
                                .sha256 = f.digest,
                                .source = update::FeedSource::Local};
    fs::path dest = f.folder / "Ombrix-update.tar.gz";
    auto start = std::chrono::steady_clock::now();
    auto done = update::download_release_asset(release, dest);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!done) {
        std::fprintf(stderr, "%s\n", done.error().full_message().c_str());
        std::exit(1);
    }
    // Removed after the clock has stopped, so the returned time leaves it out and the next run
    // starts without the file.
    fs::remove(dest);
    return ms;
}

// Benchmark functions receive only their state, so main sets this before running them. It points
// to a local of main, which outlives the runs.
const Fixture* g_fixture = nullptr;

void BM_VerifiedCopy200MB(benchmark::State& state) {
    // The library times the whole call, removal included, so its figure can be slightly above the
    // returned one.
    for (auto _ : state) benchmark::DoNotOptimize(verified_copy_ms(*g_fixture));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kArchiveBytes));
}
BENCHMARK(BM_VerifiedCopy200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FileDigest200MB(benchmark::State& state) {
    for (auto _ : state) {
        auto digest = update::compute_file_sha256(g_fixture->archive);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kArchiveBytes));
}
BENCHMARK(BM_FileDigest200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    Fixture fixture = make_fixture();
    g_fixture = &fixture;

    // Memory first, before the benchmarks raise the peak.
    long before = max_rss_kib();
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) ms.push_back(verified_copy_ms(fixture));
    long after = max_rss_kib();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::sort(ms.begin(), ms.end());
    // Index 2 of the five sorted times. A median of 500 ms would print as 200 / 0.5 = 400 MB/s.
    double median = ms[ms.size() / 2];
    std::printf("throughput: %.0f MB/s (200 MB in %.1f ms, median of 5)\n",
                kArchiveBytes / 1e6 / (median / 1000), median);
    // 300 MB/s over 200 MB is 666.7 ms.
    std::printf("goal update_stream_200mb: %.1f ms (target < 667 ms)\n", median);
    std::printf("goal update_stream_extra_memory: %.2f MiB (target < 16 MiB)\n",
                static_cast<double>(after - before) / 1024.0);
    // With an error code the removal reports failure without throwing, so leftover files don't
    // change the exit status.
    std::error_code ignored;
    fs::remove_all(fixture.folder, ignored);
    return 0;
}
