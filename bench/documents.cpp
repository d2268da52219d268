// Opening documents in the window over a vault (the only argument): a 1 MB
// note never seen before, a 4 GB sparse file, entering another pane and
// switching between two tabs of 1 MB notes (with the frame drawn). The
// window works on a hard-link mirror of the vault in a scratch folder of its
// own, with the benchmark's files added in "_bench_documents"; the scratch
// folder is removed at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "ui/document/document_state.hpp"
#include "ui/document/other_file.hpp"
#include "ui/operations.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/panes_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using bench::Clock;
using bench::ms_per_iteration;

fs::path g_vault;
fs::path g_dir;
fs::path g_home;

// A note of about `bytes` bytes: headings, paragraphs, lists and links.
std::string big_note(size_t bytes, int seed) {
    std::string text = "---\ntags: [bench]\n---\n";
    for (int i = 0; text.size() < bytes; ++i) {
        text += "## Section " + std::to_string(seed) + "." + std::to_string(i) + "\n\n";
        text += "Some text with a [[Link " + std::to_string(i % 50) +
                "]] and **bold** words, then a #tag and more words to fill the line.\n\n";
        text += "- item one\n- item two with `code`\n- [ ] a task\n\n";
    }
    return text;
}

using bench::write_file;

// A window over the vault, the clock at the first of January 2025.
std::unique_ptr<bench::BenchWindow> open_window() {
    return bench::BenchWindow::open(
        g_vault, {.home = g_home, .today = {.year = 2025, .month = 1, .day = 1}});
}

double g_open_ms = 0, g_sparse_ms = 0, g_focus_ms = 0, g_switch_ms = 0;
uint64_t g_sparse_bytes = 0;
// Write calls the interface thread made while switching tabs and focusing
// panes: a state file flushed there shows up here.
uint64_t g_switch_thread_writes = 0;

// Write system calls the calling thread has made so far.
uint64_t writes_of_this_thread() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "syscw:") return value;
    }
    return 0;
}

// Bytes this process has read through read(2) and friends.
uint64_t bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

void BM_OpenNote1MB(benchmark::State& state) {
    auto win = open_window();
    if (!win) return state.SkipWithError("vault did not open");
    fs::path notes[] = {g_dir / "fresh-a.md", g_dir / "fresh-b.md"};
    size_t i = 0;
    Clock::duration total{};
    for (auto _ : state) {
        // A text the window has not seen, so nothing it kept stands in for
        // reading and parsing.
        const fs::path& note = notes[i % 2];
        write_file(note, big_note(1 << 20, static_cast<int>(100 + i)));
        ++i;
        auto start = Clock::now();
        win->update([&](app::AppWindow& w, auto& cx) {
            app::open_file_by_path_internal(w, note, vault::NodeType::Markdown, cx);
        });
        total += Clock::now() - start;
    }
    bool opened = false;
    win->update([&](app::AppWindow& w, auto&) {
        opened = w.doc->path == notes[(i - 1) % 2] && w.doc->raw_text.size() > (1u << 19);
    });
    if (!opened) return state.SkipWithError("the note did not open");
    g_open_ms = ms_per_iteration(total, state.iterations());
}
BENCHMARK(BM_OpenNote1MB)->Unit(benchmark::kMillisecond);

void BM_OpenSparse4GB(benchmark::State& state) {
    auto win = open_window();
    if (!win) return state.SkipWithError("vault did not open");
    fs::path sparse = g_dir / "huge.bin";
    g_sparse_ms = bench::time_each_iteration(state, [&] {
        win->update([&](app::AppWindow& w, auto& cx) {
            app::open_file_by_path_internal(w, sparse, vault::NodeType::Other, cx);
        });
    });
    // Reading the counter reads a little itself: measured alone and taken off.
    uint64_t first = bytes_read_so_far();
    uint64_t counter_cost = bytes_read_so_far() - first;
    uint64_t before = bytes_read_so_far();
    benchmark::DoNotOptimize(app::read_other_file_preview(sparse));
    uint64_t delta = bytes_read_so_far() - before;
    g_sparse_bytes = delta > counter_cost ? delta - counter_cost : 0;
}
BENCHMARK(BM_OpenSparse4GB)->Unit(benchmark::kMillisecond);

void BM_FocusPane(benchmark::State& state) {
    auto win = open_window();
    if (!win) return state.SkipWithError("vault did not open");
    workspace::Uuid ids[2];
    win->update([&](app::AppWindow& w, auto& cx) {
        app::open_file_by_path_internal(w, g_dir / "big-a.md", vault::NodeType::Markdown, cx);
        ids[0] = w.panes->workspace.active_pane_id;
        app::split_active_pane(w, workspace::SplitDirection::Horizontal, cx);
        app::open_file_by_path_internal(w, g_dir / "big-b.md", vault::NodeType::Markdown, cx);
        ids[1] = w.panes->workspace.active_pane_id;
    });
    size_t i = 0;
    const uint64_t writes_before = writes_of_this_thread();
    g_focus_ms = bench::time_each_iteration(state, [&] {
        win->update([&](app::AppWindow& w, auto& cx) { app::focus_pane(w, ids[i++ % 2], cx); });
    });
    g_switch_thread_writes += writes_of_this_thread() - writes_before;
}
BENCHMARK(BM_FocusPane)->Unit(benchmark::kMillisecond);

void BM_SwitchTabs1MB(benchmark::State& state) {
    auto win = open_window();
    if (!win) return state.SkipWithError("vault did not open");
    size_t tabs[2];
    win->update([&](app::AppWindow& w, auto& cx) {
        app::open_file_by_path_internal(w, g_dir / "big-a.md", vault::NodeType::Markdown, cx);
        tabs[0] = w.panes->workspace.active_pane()->active_index;
        app::open_file_by_path_internal(w, g_dir / "big-b.md", vault::NodeType::Markdown, cx);
        tabs[1] = w.panes->workspace.active_pane()->active_index;
    });
    size_t i = 0;
    const uint64_t writes_before = writes_of_this_thread();
    g_switch_ms = bench::time_each_iteration(state, [&] {
        win->update([&](app::AppWindow& w, auto& cx) { app::switch_tab(w, tabs[i++ % 2], cx); });
        win->tw().draw();
    });
    g_switch_thread_writes += writes_of_this_thread() - writes_before;
}
BENCHMARK(BM_SwitchTabs1MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::ScratchFolder scratch("documents");
    // The window starts without the vault's state file.
    auto mirror = bench::mirror_vault_argument(argc, argv, scratch, bench::StateFile::Drop);
    if (!mirror) return 2;
    g_vault = mirror->vault;
    g_dir = g_vault / "_bench_documents";
    g_home = mirror->home;
    write_file(g_dir / "big-a.md", big_note(1 << 20, 1));
    write_file(g_dir / "big-b.md", big_note(1 << 20, 2));
    { std::ofstream(g_dir / "huge.bin", std::ios::binary) << "start"; }
    fs::resize_file(g_dir / "huge.bin", uint64_t{4} << 30);
    bench::run_benchmarks(argc, argv);

    std::printf("goal open_note_1mb: %.2f ms (target < 30 ms)\n", g_open_ms);
    std::printf("goal open_sparse_4gb: %.3f ms (target < 20 ms)\n", g_sparse_ms);
    std::printf("goal open_sparse_4gb_bytes_read: %llu bytes (target < 65537 bytes)\n",
                static_cast<unsigned long long>(g_sparse_bytes));
    std::printf("goal focus_pane: %.2f ms (target < 10 ms)\n", g_focus_ms);
    std::printf("goal switch_tabs_1mb: %.2f ms (target < 8 ms)\n", g_switch_ms);
    std::printf("goal switch_tabs_interface_thread_writes: %llu writes (target < 1 writes)\n",
                static_cast<unsigned long long>(g_switch_thread_writes));
    return 0;
}
