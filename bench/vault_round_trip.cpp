// Memory over a vault round trip: the window opens the smaller vault, its
// index lands, then it switches to the larger vault and back, each time
// until the index has landed and the note cache is filled. The resident
// size after the round trip is compared with the one before it.
//   vault_round_trip VAULTS [benchmark flags]
// VAULTS is the folder holding `v30k` and `v100k` as make-vault writes them
// (/tmp/vaults). The window works on hard-link mirrors of both in a scratch
// folder of its own (removed at the end), so the vaults are never written.
// Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;

// The resident set size of this process in MiB, from /proc.
double rss_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// What the allocator holds, in MiB: in use and free.
void print_heap(const char* when) {
    struct mallinfo2 info = mallinfo2();
    std::printf("heap %s: %.0f MiB in use, %.0f MiB free, resident %.0f MiB\n", when,
                static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0,
                static_cast<double>(info.fordblks) / 1048576.0, rss_mib());
}

// Switches the window to `vault` and waits until its index has landed and
// the note cache is filled.
void switch_to(bench::BenchWindow& window, const fs::path& vault) {
    window.change([&](app::AppWindow& w, auto& cx) { app::switch_vault(w, vault, cx); });
    window.tw().draw();
    window.tw().run_until_parked();
    window.tw().draw();
    window.tw().run_until_parked();
    // A moment of idle time, as a user's window has after a switch.
    window.tw().advance_clock(std::chrono::seconds(2));
    window.tw().run_until_parked();
    window.tw().draw();
}

}  // namespace

int main(int argc, char** argv) {
    auto given = bench::vault_argument(argc, argv);
    if (!given) return 2;
    benchmark::Initialize(&argc, argv);
    const fs::path small_source = *given / "v30k";
    const fs::path large_source = *given / "v100k";
    std::error_code ec;
    if (!fs::is_directory(small_source, ec) || !fs::is_directory(large_source, ec)) {
        std::fprintf(stderr, "%s must hold the vaults v30k and v100k\n", given->c_str());
        return 2;
    }
    const bench::ScratchFolder scratch("vault-round-trip");
    const fs::path small = scratch.path / "v30k";
    const fs::path large = scratch.path / "v100k";
    if (!bench::mirror_vault(fs::canonical(small_source), small) ||
        !bench::mirror_vault(fs::canonical(large_source), large))
        return 1;

    auto window =
        bench::BenchWindow::open(small, {.home = scratch.path / "home", .record_elements = false});
    if (!window) return 1;
    window->tw().draw();
    window->tw().run_until_parked();
    window->tw().advance_clock(std::chrono::seconds(2));
    window->tw().run_until_parked();
    window->tw().draw();
    const double first = rss_mib();
    print_heap("first");
    switch_to(*window, large);
    const double away = rss_mib();
    print_heap("away");
    switch_to(*window, small);
    const double back = rss_mib();
    print_heap("back");
    std::printf(
        "resident: %.0f MiB at the first open, %.0f MiB on the larger vault, "
        "%.0f MiB back\n",
        first, away, back);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("goal vault_round_trip_rss_growth: %.1f %% (target < 10 %%)\n",
                (back - first) / first * 100.0);
    benchmark::Shutdown();
    return 0;
}
