// What a user of the editor feels on a large note: a keystroke with the
// relayout and repaint it causes, scrolling by a page, and opening the note
// into the editor. The editor sits in an offscreen window of 900 × 800 px,
// inside a scrolling pane as in the main window.
//
//   build/bench/editor_view            (generates a 1 MB note)
//   build/bench/editor_view NOTE.md    (uses that note instead)
#include <benchmark/benchmark.h>

#include "note_argument.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace {

using ombrix::app::EditorContext;
using ombrix::app::MarkdownEditor;
using ombrix::app::MarkdownEditorEvent;
namespace ui = ombrix::ui;

std::string& note_text() {
    static std::string text;
    return text;
}

std::string make_note(size_t bytes) {
    const char* lines[] = {
        "# Heading with 中文 and [[Wiki Link]]\n",
        "Plain text of a paragraph that runs on for a while, with **bold** and `code`, long enough "
        "to wrap once in a narrow pane: 中文和 English 混排的句子也要换行。\n",
        "- [ ] a task line #tag with emoji 👍🏽\n",
        "```python\n",
        "def answer(x):\n    return 42 if x else None  # comment\n",
        "```\n",
        "\n",
    };
    std::string out;
    size_t i = 0;
    while (out.size() < bytes) out += lines[i++ % 7];
    return out;
}

struct Host {
    ui::Entity<MarkdownEditor> editor;
    ui::AnyElement render(ui::Window&, ui::Context<Host>&) {
        return ui::div()
            .id("pane")
            .size_full()
            .flex_col()
            .bg(ui::rgb(0x1e1e2e))
            .overflow_y_scroll()
            .child(editor);
    }
};

// An app, a window and an editor holding `text`, focused.
struct Bench {
    explicit Bench(const std::string& text) : app({.manual_clock = true}) {
        (void)ombrix::app::bind_editor_keys(app);
        editor = app.make<MarkdownEditor>(
            [&](ui::Context<MarkdownEditor>&) { return MarkdownEditor(text); });
        host = app.make_value(Host{editor});
        window = std::make_unique<ui::TestWindow>(app, host, ui::Size{900, 800});
        window->draw();
        ui::FocusHandle focus;
        editor.update(app, [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) {
            focus = e.focus_handle(app);
        });
        focus.focus(window->window());
        settle();
    }
    void settle() {
        for (int i = 0; i < 4 && window->window().needs_frame(); ++i) window->draw();
    }
    MarkdownEditor& model() { return const_cast<MarkdownEditor&>(editor.read(app)); }
    // Scrolls the pane so that line `line` is near the top.
    void scroll_to_line(size_t line) {
        float y = model().y_offset_for_byte_offset(model().layout().line_start(line));
        window->scroll("pane", {0, y});
        settle();
    }

    ui::App app;
    ui::Entity<MarkdownEditor> editor;
    ui::Entity<Host> host;
    std::unique_ptr<ui::TestWindow> window;
};

// Clicks into the middle of the note, then types one character per
// iteration: key dispatch, the edit, the relayout and the new frame. With
// `raster` the frame is also painted into pixels (only what changed).
void keystroke(benchmark::State& state, bool raster) {
    Bench b(note_text());
    const size_t middle = b.model().layout().line_count() / 2;
    b.scroll_to_line(middle);
    const size_t at = b.model().layout().line_start(middle + 5) + 4;
    auto r = b.model().bounds_for_byte_range(at, at, *b.model().last_bounds);
    b.window->click_at({r->x + 0.5f, r->y + r->height / 2});
    b.settle();
    if (raster) (void)b.window->pixel_at({1, 1});
    int typed = 0;
    for (auto _ : state) {
        b.window->type_text(typed % 2 == 0 ? "x" : "y");
        b.settle();
        if (raster) benchmark::DoNotOptimize(b.window->pixel_at({1, 1}));
        if (++typed == 400) {
            state.PauseTiming();
            for (int i = 0; i < typed; ++i) b.window->type_keys("backspace");
            typed = 0;
            state.ResumeTiming();
        }
    }
}
void BM_KeystrokeRelayoutPaint(benchmark::State& state) {
    keystroke(state, false);
}
void BM_KeystrokeRelayoutPaintRaster(benchmark::State& state) {
    keystroke(state, true);
}
BENCHMARK(BM_KeystrokeRelayoutPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeRelayoutPaintRaster)->Unit(benchmark::kMicrosecond);

// An input-method composition in the middle of the note: two preedit
// updates and the commit, each with its frame.
void BM_ImeCompositionAndCommit(benchmark::State& state) {
    Bench b(note_text());
    const size_t middle = b.model().layout().line_count() / 2;
    b.scroll_to_line(middle);
    const size_t at = b.model().layout().line_start(middle + 5) + 4;
    auto r = b.model().bounds_for_byte_range(at, at, *b.model().last_bounds);
    b.window->click_at({r->x + 0.5f, r->y + r->height / 2});
    b.settle();
    int typed = 0;
    for (auto _ : state) {
        b.window->ime_preedit("zh");
        b.window->ime_preedit("zhong");
        b.window->ime_commit("中");
        b.settle();
        if (++typed == 200) {
            state.PauseTiming();
            for (int i = 0; i < typed; ++i) b.window->type_keys("backspace");
            typed = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ImeCompositionAndCommit)->Unit(benchmark::kMicrosecond);

// Scrolls down by one page per iteration (each page shows lines never
// shown before), back to the top at the end.
void scroll_page(benchmark::State& state, bool raster) {
    Bench b(note_text());
    const float page = 800;
    for (auto _ : state) {
        bool moved = b.window->scroll("pane", {0, page});
        b.settle();
        if (raster) benchmark::DoNotOptimize(b.window->pixel_at({1, 1}));
        if (!moved) {
            state.PauseTiming();
            b.window->scroll("pane", {0, -1e9f});
            b.settle();
            state.ResumeTiming();
        }
    }
}
void BM_ScrollPage(benchmark::State& state) {
    scroll_page(state, false);
}
void BM_ScrollPageRaster(benchmark::State& state) {
    scroll_page(state, true);
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollPageRaster)->Unit(benchmark::kMicrosecond);

class NullContext : public EditorContext {
public:
    void emit(MarkdownEditorEvent) override {}
    void notify() override {}
};

// Opens the note into an editor that shows another one: the text goes in
// and the first frames are drawn (the second one settles the height).
void BM_OpenNote(benchmark::State& state) {
    Bench b("# another note\n");
    for (auto _ : state) {
        state.PauseTiming();
        b.editor.update(b.app, [](MarkdownEditor& e, ui::Context<MarkdownEditor>& cx) {
            NullContext nc;
            e.set_content("# another note\n", nc);
            cx.notify();
        });
        b.settle();
        state.ResumeTiming();
        b.editor.update(b.app, [](MarkdownEditor& e, ui::Context<MarkdownEditor>& cx) {
            NullContext nc;
            e.set_content(note_text(), nc);
            cx.notify();
        });
        b.settle();
    }
}
BENCHMARK(BM_OpenNote)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto given = ombrix::bench::take_note_argument(argc, argv);
    note_text() = given ? std::move(*given) : make_note(1 << 20);
    size_t lines = 1;
    for (char c : note_text()) lines += c == '\n' ? 1 : 0;
    std::printf("note: %zu bytes, %zu lines\n", note_text().size(), lines);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
