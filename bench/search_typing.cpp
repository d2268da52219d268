// Typing into the search dialog over a large vault (the only argument; a
// hard-link copy of it is opened, so the vault is never written): the time
// the interface thread spends on one keystroke (the input's edit, the
// search's first slice, the frame that shows the dialog and its painting
// into the window's image), while the rest of each search runs on the
// background pool. Between keystrokes the search is left to end, as a user
// reading the hits leaves it. The goal is the 90th percentile of the
// keystrokes: a user feels the slow ones. Run with
// QT_QPA_PLATFORM=offscreen.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "main/allocator.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;

// Words of the notes' text, a rare one, a note's name and a word no note
// holds, typed a key at a time.
constexpr std::array<std::string_view, 24> kTyped{
    "g", "ga", "gar", "gard", "garde", "garden", "q",       "qu", "que", "ques", "quest", "questi",
    "N", "No", "Not", "Note", "Note ", "Note 0", "Note 01", "z",  "zq",  "zqx",  "zqxj",  "zqxjv"};

}  // namespace

int main(int argc, char** argv) {
    app::configure_allocator();
    bench::ScratchFolder scratch("search-typing");
    auto mirror = bench::mirror_vault_argument(argc, argv, scratch);
    if (!mirror) return 2;
    const fs::path copy = mirror->vault;
    auto window = bench::BenchWindow::open(copy, {.home = mirror->home, .record_elements = false});
    if (!window) return 1;
    ui::TestWindow& tw = window->tw();
    size_t notes = 0;
    window->update([&](app::AppWindow& w, auto&) { notes = w.vault.cache_size(); });
    const std::string size = notes >= 90000 ? "100k" : "30k";

    window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
        app::open_search_modal_with_query(w, "", std::nullopt, &tw.window(), cx);
    });
    tw.draw();
    tw.render();
    // The dialog settles before the first key, as it does before a user
    // types.
    tw.run_until_parked();
    tw.render();

    std::vector<double> keystrokes;
    size_t backgrounded = 0;
    for (int round = 0; round < 3; ++round) {
        for (std::string_view typed : kTyped) {
            auto start = bench::Clock::now();
            window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
                w.update_editor(w.search->search_input, cx.app(),
                                [&](app::MarkdownEditor& e, app::EditorContext& ecx) {
                                    e.set_content(typed, ecx);
                                });
                // What the input's edit event does.
                app::search_text_edited(w, cx);
            });
            tw.draw();
            tw.render();
            keystrokes.push_back(
                std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count());
            if (window->state().search->search_running) ++backgrounded;
            // The rest of the search lands, and is shown, before the next key.
            tw.run_until_parked();
            tw.render();
        }
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    const double median = keystrokes[keystrokes.size() / 2];
    const double p90 = keystrokes[keystrokes.size() * 9 / 10];
    std::printf(
        "keystroke on the interface thread over %zu notes: median %.2f ms, 90th %.2f ms, "
        "worst %.2f ms; %zu of %zu searches went on in the background\n",
        notes, median, p90, keystrokes.back(), backgrounded, keystrokes.size());
    bench::print_goal("search_keystroke_interface_" + size, p90, "ms", 8);
    return 0;
}
