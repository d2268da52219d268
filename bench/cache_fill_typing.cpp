// Typing "#" in the editor while the note cache fills, over the vault given
// as the only argument (100,000 notes for the goal). The window opens on a
// hard-link mirror of the vault (the vault itself is never written), draws
// its first frame, and takes in the index the background pool built; the
// notes that index read then enter the cache a slice per turn of the event
// loop. After each turn " #" is typed in a note and the frame is drawn.
//   cache_fill_hash_frame — the worst turn of the fill: its slice of the
//                           cache and the frame of the typed "#" (the last
//                           slice, which ends the fill, alone)
// Also printed: the median turn, the worst slice and typed frame alone, the
// first typed frame once the cache is full (the tag list is counted then),
// and what the worst turn spent its time on: the interface thread's CPU
// time, its page faults, and how often the system took the CPU from it (on
// a loaded machine a turn waits for the CPU longer than it works). With
// OMBRIX_BENCH_SLICES set, each turn's figures go to standard error.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/inline_completion_ops.hpp"
#include "ui/operations.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/vault_session/vault_session_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using bench::Clock;
using Cx = ui::Context<app::AppWindow>;

fs::path g_source;
fs::path g_dir;

// What the calling thread has used so far.
struct ThreadUsage {
    double cpu_ms = 0;
    long page_faults = 0;  // minor and major
    long preempted = 0;    // involuntary context switches
    long waited = 0;       // voluntary ones (a lock, a read)

    static ThreadUsage now() {
        rusage usage{};
        timespec cpu{};
        if (::getrusage(RUSAGE_THREAD, &usage) != 0 ||
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) != 0) {
            return {};
        }
        // The CPU time of the thread's clock: getrusage counts it in ticks.
        return {.cpu_ms = cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6,
                .page_faults = usage.ru_minflt + usage.ru_majflt,
                .preempted = usage.ru_nivcsw,
                .waited = usage.ru_nvcsw};
    }
    ThreadUsage operator-(const ThreadUsage& earlier) const {
        return {.cpu_ms = cpu_ms - earlier.cpu_ms,
                .page_faults = page_faults - earlier.page_faults,
                .preempted = preempted - earlier.preempted,
                .waited = waited - earlier.waited};
    }
};

struct Figures {
    double worst_turn_ms = 0;
    double worst_slice_ms = 0;
    double worst_typed_ms = 0;
    double after_fill_ms = 0;
    size_t turns = 0;
    double median_turn_ms = 0;
    // The worst turn (or the last slice, when that was worse).
    double worst_ms = 0;
    ThreadUsage worst_usage;
    // The most CPU time any turn took.
    double most_cpu_ms = 0;
};
Figures g_figures;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The window over the mirror, as the program opens it: the first frame is
// drawn before the background index is taken in.
struct FillWindow {
    ui::App app{ui::App::Options{.manual_clock = true}};
    ui::Entity<app::AppWindow> entity;
    std::unique_ptr<ui::TestWindow> tw;

    ~FillWindow() {
        tw.reset();
        entity = {};
    }

    const app::AppWindow& state() { return entity.read(app); }

    template <typename F>
    void update(F&& f) {
        entity.update(app, [&](app::AppWindow& w, Cx& cx) { f(w, cx); });
    }

    void set_text(const std::string& text) {
        update([&](app::AppWindow& w, Cx& cx) {
            w.update_editor(w.doc->editor, cx.app(),
                            [&](app::MarkdownEditor& e, app::EditorContext& ecx) {
                                e.set_content(text, ecx);
                                e.selected_range = {text.size(), text.size()};
                            });
            app::refresh_autocomplete_state(w, cx);
        });
    }

    // Types `text` at the caret as the keyboard would, then draws.
    void type(std::string_view text) {
        update([&](app::AppWindow& w, Cx& cx) {
            w.update_editor(w.doc->editor, cx.app(),
                            [&](app::MarkdownEditor& e, app::EditorContext& ecx) {
                                e.replace_text_in_range(std::nullopt, text, ecx);
                            });
            app::refresh_autocomplete_state(w, cx);
        });
        tw->draw();
    }
};

void BM_HashWhileTheCacheFills(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path vault = g_dir / "vault";
        if (!bench::mirror_vault(g_source, vault)) return state.SkipWithError("no mirror");
        const fs::path draft = vault / "_bench_cache_fill_draft.md";
        bench::write_file(draft, "Draft text");
        Figures figures;
        {
            FillWindow win;
            auto opened = app::AppWindow::open(
                win.app, vault,
                bench::window_environment(g_dir / "home", {.year = 2025, .month = 1, .day = 1}));
            if (!opened) return state.SkipWithError("the window did not open");
            win.entity = *opened;
            win.tw = std::make_unique<ui::TestWindow>(win.app, win.entity, ui::Size{1280, 820});
            win.tw->window().set_record_elements(false);
            win.tw->draw();
            // The turn that takes the index in also puts the first slice of
            // the notes in the cache.
            while (win.state().graph.index_pending()) {
                win.app.run_pending();
                if (win.state().graph.index_pending())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!win.state().session->note_cache_filling)
                return state.SkipWithError("the cache filled in one turn: use a larger vault");
            win.update([&](app::AppWindow& w, Cx& cx) {
                app::open_file_by_path_internal(w, draft, vault::NodeType::Markdown, cx);
                w.graph_view->show_graph_view = false;
                app::set_markdown_view_mode(w, true, false, nullptr, cx);
            });
            win.tw->draw();
            const std::string base = "Draft text";
            std::vector<double> turns;
            while (win.state().session->note_cache_filling) {
                win.set_text(base);
                win.tw->draw();
                const auto usage_before = ThreadUsage::now();
                const auto turn = Clock::now();
                win.app.run_pending();
                const auto typed = Clock::now();
                figures.worst_slice_ms = std::max(figures.worst_slice_ms, ms_between(turn, typed));
                // The last slice ends the fill: a "#" typed after it is
                // measured on its own below.
                const bool last = !win.state().session->note_cache_filling;
                if (!last) win.type(" #");
                const auto drawn = Clock::now();
                const auto used = ThreadUsage::now() - usage_before;
                figures.most_cpu_ms = std::max(figures.most_cpu_ms, used.cpu_ms);
                if (ms_between(turn, drawn) > figures.worst_ms) {
                    figures.worst_ms = ms_between(turn, drawn);
                    figures.worst_usage = used;
                }
                if (std::getenv("OMBRIX_BENCH_SLICES")) {
                    std::fprintf(stderr,
                                 "turn %zu: slice %.2f ms, typed %.2f ms, cpu %.2f ms, "
                                 "%ld faults, preempted %ld, waited %ld, cache %zu\n",
                                 figures.turns, ms_between(turn, typed), ms_between(typed, drawn),
                                 used.cpu_ms, used.page_faults, used.preempted, used.waited,
                                 win.state().vault.cache_size());
                }
                if (last) break;
                turns.push_back(ms_between(turn, drawn));
                figures.worst_turn_ms = std::max(figures.worst_turn_ms, turns.back());
                figures.worst_typed_ms = std::max(figures.worst_typed_ms, ms_between(typed, drawn));
                ++figures.turns;
            }
            if (!turns.empty()) {
                std::sort(turns.begin(), turns.end());
                figures.median_turn_ms = turns[turns.size() / 2];
            }
            win.set_text(base);
            win.tw->draw();
            const auto start = Clock::now();
            win.type(" #");
            figures.after_fill_ms = ms_between(start, Clock::now());
        }
        g_figures = figures;
        std::error_code ec;
        fs::remove_all(vault, ec);
    }
}
BENCHMARK(BM_HashWhileTheCacheFills)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    auto source = bench::take_vault_argument(argc, argv);
    if (!source) return 2;
    g_source = fs::canonical(*source);
    g_dir = fs::temp_directory_path() / "ombrix-bench-cache-fill-typing";
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    fs::create_directories(g_dir / "home", ec);
    bench::run_benchmarks(argc, argv);
    fs::remove_all(g_dir, ec);
    std::printf("turns of the fill: %zu, median turn %.2f ms\n", g_figures.turns,
                g_figures.median_turn_ms);
    std::printf("worst slice of the cache: %.2f ms\n", g_figures.worst_slice_ms);
    std::printf("worst frame of a typed \"#\" during the fill: %.2f ms\n",
                g_figures.worst_typed_ms);
    std::printf("first typed \"#\" after the fill (tags counted): %.2f ms\n",
                g_figures.after_fill_ms);
    std::printf(
        "worst turn: %.2f ms, %.2f ms of it on the CPU, %ld page faults, the CPU taken away "
        "%ld times, %ld waits\n",
        g_figures.worst_ms, g_figures.worst_usage.cpu_ms, g_figures.worst_usage.page_faults,
        g_figures.worst_usage.preempted, g_figures.worst_usage.waited);
    std::printf("most CPU time of one turn: %.2f ms\n", g_figures.most_cpu_ms);
    bench::print_goal("cache_fill_hash_frame",
                      std::max(g_figures.worst_turn_ms, g_figures.worst_slice_ms), "ms", 16, 2);
    return 0;
}
