// The window's chrome (header, tab strip, toolbar with breadcrumbs, status
// bar) over a vault (the only argument): one frame of the four bands —
// build, layout, paint — while typing into a 1 MB note, and for a note with
// 10,000 backlinks. The bands are drawn in a window of their own, so the
// figures hold the chrome alone; each frame paints what changed since the
// last, as the window does. The window works on a hard-link mirror of the
// vault in a scratch folder of its own, with the benchmark's notes added in
// "_bench_chrome"; the scratch folder is removed at the end.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/ui.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using Clock = std::chrono::steady_clock;

fs::path g_vault;
fs::path g_dir;
fs::path g_home;

using bench::write_file;

std::string big_note(size_t bytes) {
    std::string text = "# Big\n\n";
    for (int i = 0; text.size() < bytes; ++i) {
        text += fmt::format(
            "## Section {}\n\nSome words with a [[Link {}]] and more words to fill the line.\n\n",
            i, i % 50);
    }
    return text;
}

// Only the chrome's four bands, built from the window's state.
struct ChromeOnly {
    ui::Entity<app::AppWindow> window;
    ui::AnyElement render(ui::Window&, ui::Context<ChromeOnly>& cx) {
        ui::Div column = ui::div().size_full().flex_col();
        window.update(cx.app(), [&](app::AppWindow& w, ui::Context<app::AppWindow>& wcx) {
            app::ThemeRoles r = w.roles();
            column.child(app::render_global_header(w, r, wcx))
                .child(app::render_tab_strip(w, r, wcx))
                .child(app::render_top_toolbar(w, r, wcx))
                .child(ui::div().flex_1())
                .child(app::render_bottom_status_bar(w, r, wcx));
        });
        return ui::AnyElement(std::move(column));
    }
};

struct Bench {
    std::unique_ptr<ui::App> app;
    ui::Entity<app::AppWindow> entity;
    ui::Entity<ChromeOnly> chrome;
    std::unique_ptr<ui::TestWindow> tw;

    bool open(const fs::path& note) {
        app = std::make_unique<ui::App>(ui::App::Options{.manual_clock = true});
        auto opened = app::AppWindow::open(
            *app, g_vault, bench::window_environment(g_home, {.year = 2025, .month = 1, .day = 1}));
        if (!opened) return false;
        entity = *opened;
        entity.update(*app, [&](app::AppWindow& w, auto& cx) {
            app::open_file_by_path_internal(w, note, vault::NodeType::Markdown, cx);
            w.doc->is_editing = true;
        });
        chrome = app->make<ChromeOnly>([&](auto&) { return ChromeOnly{entity}; });
        tw = std::make_unique<ui::TestWindow>(*app, chrome, ui::Size{1280, 820});
        tw->window().set_record_elements(false);
        tw->draw();
        tw->run_until_parked();  // the vault's index lands
        tw->render(true);
        return true;
    }
    Clock::duration drawing{}, painting{};
    // One frame of the chrome: build, layout, paint.
    Clock::duration frame() {
        auto start = Clock::now();
        tw->draw();
        auto drawn = Clock::now();
        tw->render();
        auto end = Clock::now();
        drawing += drawn - start;
        painting += end - drawn;
        return end - start;
    }
};

double g_typing_ms = 0, g_backlinks_ms = 0;

double ms(Clock::duration total, int64_t n) {
    return bench::ms_per_iteration(total, n);
}

void BM_ChromeWhileTyping1MB(benchmark::State& state) {
    Bench b;
    if (!b.open(g_dir / "big.md")) return state.SkipWithError("vault did not open");
    Clock::duration total{};
    for (auto _ : state) {
        // A keystroke in the note (not timed), then the chrome's frame.
        b.entity.update(*b.app, [&](app::AppWindow& w, auto&) {
            w.update_editor(w.doc->editor, *b.app,
                            [](app::MarkdownEditor& e, app::EditorContext& ecx) {
                                size_t end = e.content().size();
                                e.replace_text_in_range(app::ByteRange{end, end}, "x", ecx);
                            });
        });
        b.app->advance_clock(std::chrono::milliseconds(100));  // ten keys a second
        b.app->run_pending();
        total += b.frame();
    }
    g_typing_ms = ms(total, state.iterations());
    state.counters["build_layout_ms"] = ms(b.drawing, state.iterations());
    state.counters["paint_ms"] = ms(b.painting, state.iterations());
    // Once typing pauses, one frame counts the whole text again.
    b.app->advance_clock(std::chrono::seconds(1));
    b.app->run_pending();
    state.counters["pause_frame_ms"] = ms(b.frame(), 1);
}
BENCHMARK(BM_ChromeWhileTyping1MB)->Unit(benchmark::kMillisecond);

void BM_ChromeNoteWith10kBacklinks(benchmark::State& state) {
    Bench b;
    if (!b.open(g_dir / "Hub.md")) return state.SkipWithError("vault did not open");
    Clock::duration total{};
    int n = 0;
    for (auto _ : state) {
        // A new status text each frame (not timed), so every frame repaints.
        b.entity.update(*b.app, [&](app::AppWindow& w, auto&) {
            app::set_status(w, fmt::format("status {}", ++n));
        });
        total += b.frame();
    }
    g_backlinks_ms = ms(total, state.iterations());
    state.counters["build_layout_ms"] = ms(b.drawing, state.iterations());
    state.counters["paint_ms"] = ms(b.painting, state.iterations());
}
BENCHMARK(BM_ChromeNoteWith10kBacklinks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::ScratchFolder scratch("chrome");
    // The window starts without the vault's state file.
    auto mirror = bench::mirror_vault_argument(argc, argv, scratch, bench::StateFile::Drop);
    if (!mirror) return 2;
    g_vault = mirror->vault;
    g_dir = g_vault / "_bench_chrome";
    g_home = mirror->home;
    write_file(g_dir / "big.md", big_note(1 << 20));
    write_file(g_dir / "Hub.md", "# Hub\n\nThe note everyone links to.\n");
    for (int i = 0; i < 10000; ++i) {
        write_file(g_dir / "links" / fmt::format("L{}.md", i), "See [[Hub]].\n");
    }
    bench::run_benchmarks(argc, argv);

    std::printf("goal chrome_frame_typing_1mb: %.3f ms (target < 1 ms)\n", g_typing_ms);
    std::printf("goal chrome_frame_10k_backlinks: %.3f ms (target < 1 ms)\n", g_backlinks_ms);
    return 0;
}
