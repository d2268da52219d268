// The preview page: opening a 1 MB note of about 20,000 blocks in the
// preview, redrawing it while scrolling, the first frame of the demo vault's
// Welcome note, and a note of rich blocks (200 code blocks, 50 tables, 100
// images) in a vault of 30,000 notes: its first frame and its frames while
// scrolling. The only argument is the demo vault folder, which the window
// sees through a hard-link mirror in a scratch folder of its own (removed
// at the end); the other vaults are generated into temporary folders (kept
// between runs). Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "window_bench.hpp"

namespace {

// A 24-bit BMP picture of one colour (0xRRGGBB).
void write_bmp(const std::filesystem::path& p, int w, int h, uint32_t rgb) {
    std::filesystem::create_directories(p.parent_path());
    // BMP rows are padded to a multiple of 4 bytes. A width of 160 needs none (480 bytes); a width
    // of 5 would go from 15 to 16.
    const int row = (w * 3 + 3) / 4 * 4;
    const uint32_t pixels = static_cast<uint32_t>(row * h);
    std::string out;
    // BMP numbers are little-endian, so the low byte goes first, and u32 likewise writes its low
    // half first. Writing byte by byte gives the same file on any host.
    auto u16 = [&](uint32_t v) {
        out.push_back(char(v & 0xff));
        out.push_back(char(v >> 8 & 0xff));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    // The file header is 14 bytes and the info header 40, hence 54 as the offset of the pixels. A
    // 160 by 90 picture has 480 * 90 = 43,200 pixel bytes and a file size of 43,254. The order and
    // width of these fields are fixed by the format.
    out += "BM";
    u32(54 + pixels);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(w));
    // A positive height means that rows run from the bottom up, which makes no difference in a
    // picture of one colour.
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(24);
    u32(0);
    u32(pixels);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels are stored blue, green, red, so the lowest byte of 0xRRGGBB is written first.
            out.push_back(char(rgb & 0xff));
            out.push_back(char(rgb >> 8 & 0xff));
            out.push_back(char(rgb >> 16 & 0xff));
        }
        out.append(static_cast<size_t>(row - w * 3), '\0');
    }
    std::ofstream(p, std::ios::binary) << out;
}

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace ombrix;

// Both paths are set in main before the benchmarks run and lie in its scratch folder, which has to
// outlive the sessions that use them.
fs::path g_demo_vault;
fs::path g_home;

// About 1 MB in about 20,000 blocks of every text kind.
std::string large_note() {
    std::string s;
    s.reserve(1 << 20);
    // The size is tested before a block is added, so the note ends at or just past 1 MiB, by less
    // than one block. The number k in the text makes each block different from the others.
    for (int k = 0; s.size() < (1u << 20); ++k) {
        // A cycle of ten blocks: a section heading, two paragraphs with a link, a task, a bullet,
        // a quote, a smaller heading and, for 7 to 9, plain text. The task and the bullet end in a
        // single newline, so no blank line parts them from what follows.
        switch (k % 10) {
            case 0:
                s += "## Section " + std::to_string(k) + "\n\n";
                break;
            case 1:
            case 2:
                s += "A paragraph with **bold**, `code` and a [[Link " + std::to_string(k) +
                     "]].\n\n";
                break;
            case 3:
                s += "- [ ] task number " + std::to_string(k) + "\n";
                break;
            case 4:
                s += "- bullet item " + std::to_string(k) + "\n";
                break;
            case 5:
                s += "> a quote line " + std::to_string(k) + "\n\n";
                break;
            case 6:
                s += "### Sub " + std::to_string(k) + "\n\n";
                break;
            default:
                s += "Plain text of block " + std::to_string(k) + " for reading.\n\n";
                break;
        }
    }
    return s;
}

// A window on one vault, driven by the benchmarks and goals alike. open() must return true before
// anything else is used: tw points into the window and stays null when it could not be opened. The
// window closes with the session.
struct Session {
    std::unique_ptr<bench::BenchWindow> window;
    ui::TestWindow* tw = nullptr;

    // The right sidebar is open (on its Links tab) unless told otherwise,
    // as a new window shows it.
    bool open(const fs::path& vault, bool right_sidebar_open = true) {
        // The day is fixed rather than taken from the clock, so it is the same input on each run.
        window = bench::BenchWindow::open(
            vault, {.home = g_home, .today = {.year = 2025, .month = 1, .day = 1}});
        if (!window) return false;
        tw = &window->tw();
        // The graph board opens over the editor area on start; the preview
        // is what is measured here.
        window->update([&](app::AppWindow& aw, ui::Context<app::AppWindow>& cx) {
            aw.graph_view->show_graph_view = false;
            aw.chrome->right_sidebar_open = right_sidebar_open;
            aw.right_sidebar->right_panel_tab = app::RightPanelTab::Links;
            cx.notify();
        });
        // Draws the start-up frame here, so that it is not counted in the first note that a caller
        // times.
        tw->draw();
        return true;
    }
    // Opens `note` in the preview and draws; milliseconds to the frame.
    double open_in_preview(const fs::path& note) {
        // The time covers opening the note, switching to the preview and drawing. is_editing is
        // cleared after open_note and before the draw, so the frame that is timed shows the
        // preview.
        auto start = Clock::now();
        window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            app::open_note(w, note, cx);
            w.doc->is_editing = false;
        });
        tw->draw();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Looked up after the clock has stopped. A missing preview is only reported on stderr; the
        // time is still returned, so watch for this message when a figure looks too good.
        if (!tw->find("editor-preview-scroll")) {
            std::fprintf(stderr, "the preview of %s was not drawn\n", note.string().c_str());
        }
        return ms;
    }
};

// Writes both notes anew on each call, so a change to large_note takes effect at the next run.
// Small.md is there to switch to, so that the next opening of Large.md is a real change of note.
fs::path large_vault() {
    fs::path dir = fs::temp_directory_path() / "ombrix-bench-preview-vault";
    fs::create_directories(dir);
    std::ofstream(dir / "Large.md", std::ios::binary) << large_note();
    std::ofstream(dir / "Small.md", std::ios::binary) << "# Small\n";
    return dir;
}

// 30,000 small notes, 100 pictures and a note that embeds them among 200
// code blocks and 50 tables.
constexpr int kVaultNotes = 30000;
// Must match rich_note, which embeds pic0 to pic99: its 200 parts hold a picture in every second
// one.
constexpr int kImages = 100;

// Of the 200 parts, those divisible by 4 get a table (50) and the even ones a picture (100). Part
// 198, for instance, has no table and embeds pic99.bmp.
std::string rich_note() {
    std::string s = "# Rich\n\n";
    for (int k = 0; k < 200; ++k) {
        s += "## Part " + std::to_string(k) + "\n\n```cpp\n";
        s += "int f" + std::to_string(k) + "(int x) {\n    return x * 2;  // twice\n}\n```\n\n";
        if (k % 4 == 0) {
            s += "| name | value | note |\n|---|---|---|\n";
            for (int r = 0; r < 5; ++r) s += "| n" + std::to_string(r) + " | 42 | text |\n";
            s += "\n";
        }
        if (k % 2 == 0) s += "![[pic" + std::to_string(k / 2) + ".bmp|picture]]\n\n";
    }
    return s;
}

fs::path rich_vault() {
    fs::path dir = fs::temp_directory_path() / "ombrix-bench-preview-rich";
    // Written last, so a folder left half finished has no marker and is generated again. Once it
    // exists the vault is reused as it is: after changing the generator or its counts, delete the
    // folder, or the old notes are measured.
    fs::path done = dir / ".complete";
    if (fs::exists(done)) return dir;
    fs::create_directories(dir / "notes");
    fs::create_directories(dir / "assets");
    for (int k = 0; k < kVaultNotes; ++k) {
        std::string folder_name = "f";
        // 500 notes to a folder, f0 to f59. The folder is made when its first note comes up (k =
        // 0, 500, 1000 and so on), before anything is written into it.
        folder_name += std::to_string(k / 500);
        fs::path folder = dir / "notes" / folder_name;
        if (k % 500 == 0) fs::create_directories(folder);
        std::string note_name = "Note ";
        note_name += std::to_string(k);
        note_name += ".md";
        // The notes link in a ring: the modulo sends Note 29999 back to Note 0, so no link leads
        // to a missing note.
        std::ofstream(folder / note_name, std::ios::binary)
            << "# Note " << k << "\n\nLinks to [[Note " << (k + 1) % kVaultNotes << "]].\n";
    }
    for (int k = 0; k < kImages; ++k) {
        std::string pic_name = "pic";
        pic_name += std::to_string(k);
        pic_name += ".bmp";
        // The step gives each picture its own colour. At k = 99 the sum is still below 0x1000000,
        // so it fits the 24 bits that write_bmp stores.
        write_bmp(dir / "assets" / pic_name, 160, 90,
                  0x204060u + static_cast<uint32_t>(k) * 0x010203u);
    }
    std::ofstream(dir / "Rich.md", std::ios::binary) << rich_note();
    std::ofstream(dir / "Small.md", std::ios::binary) << "# Small\n";
    std::ofstream(done) << "ok";
    return dir;
}

// Opens Rich.md (after Small.md), the first frame timed; then lets the
// pictures decode.
double open_rich(Session& s, const fs::path& vault) {
    // Leaves Rich.md if an earlier round had it open, so the timed call opens it again.
    s.open_in_preview(vault / "Small.md");
    double ms = s.open_in_preview(vault / "Rich.md");
    // Lets pending work run out and draws once more, outside the returned time. Scrolling that
    // follows then starts with this work done.
    s.tw->run_until_parked();
    s.tw->draw();
    return ms;
}

// One scroll step and its frame. When scroll returns false the sign of step is flipped for the
// next call, so the caller has to keep the same variable between calls for the page to go back and
// forth.
double scroll_frame(Session& s, float& step) {
    auto start = Clock::now();
    if (!s.tw->scroll("editor-preview-scroll", {0, step})) step = -step;
    s.tw->draw();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_RichNoteFirstFrame(benchmark::State& state) {
    Session s;
    fs::path vault = rich_vault();
    if (!s.open(vault)) return state.SkipWithError("vault did not open");
    // Manual time is given in seconds, hence the division. Only the first frame of Rich.md counts,
    // not the switch to Small.md or the decoding around it.
    for (auto _ : state) state.SetIterationTime(open_rich(s, vault) / 1000.0);
}
// The count is fixed because the library would otherwise choose it from the manual time alone,
// which leaves out the longer untimed work of each round.
BENCHMARK(BM_RichNoteFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RichNoteScrollFrame(benchmark::State& state) {
    Session s;
    fs::path vault = rich_vault();
    if (!s.open(vault)) return state.SkipWithError("vault did not open");
    // Opened once before the loop, with its pictures given time to decode, so the loop times
    // scrolling only.
    open_rich(s, vault);
    float step = 120;
    for (auto _ : state) state.SetIterationTime(scroll_frame(s, step) / 1000.0);
}
BENCHMARK(BM_RichNoteScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenLargeNoteInPreview(benchmark::State& state) {
    Session s;
    if (!s.open(large_vault())) return state.SkipWithError("vault did not open");
    for (auto _ : state) {
        // Untimed: moves away from Large.md so that each iteration opens it anew.
        s.open_in_preview(fs::temp_directory_path() / "ombrix-bench-preview-vault" / "Small.md");
        state.SetIterationTime(s.open_in_preview(fs::temp_directory_path() /
                                                 "ombrix-bench-preview-vault" / "Large.md") /
                               1000.0);
    }
}
BENCHMARK(BM_OpenLargeNoteInPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollLargeNoteFrame(benchmark::State& state) {
    Session s;
    fs::path vault = large_vault();
    if (!s.open(vault)) return state.SkipWithError("vault did not open");
    s.open_in_preview(vault / "Large.md");
    float step = 40;
    // No manual time here: the whole body is the scroll and its frame, so the library's own clock
    // measures it.
    for (auto _ : state) {
        if (!s.tw->scroll("editor-preview-scroll", {0, step})) step = -step;
        s.tw->draw();
    }
}
BENCHMARK(BM_ScrollLargeNoteFrame)->Unit(benchmark::kMillisecond);

void BM_WelcomeFirstFrame(benchmark::State& state) {
    Session s;
    // The demo vault must hold both notes named below; a missing one shows up only as a message
    // from open_in_preview.
    if (!s.open(g_demo_vault)) return state.SkipWithError("demo vault did not open");
    for (auto _ : state) {
        s.open_in_preview(g_demo_vault / "写作指南.md");  // leave the note
        state.SetIterationTime(s.open_in_preview(g_demo_vault / "Welcome.md") / 1000.0);
    }
}
BENCHMARK(BM_WelcomeFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Sorts a copy; with an even count it takes the upper of the two middle values, so 10 samples give
// the sixth smallest. No samples give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Opening the large note (from the small one) and scrolling it, with the
// right sidebar open or closed; milliseconds per opening and per frame.
bool measure_large_note(bool right_sidebar_open, std::vector<double>& open_ms,
                        std::vector<double>& frame_ms) {
    // Adds 5 openings and 60 frames to the caller's vectors, which are not cleared first. When the
    // window does not open, nothing is added and the result is false.
    fs::path vault = large_vault();
    Session s;
    if (!s.open(vault, right_sidebar_open)) return false;
    for (int k = 0; k < 5; ++k) {
        s.open_in_preview(vault / "Small.md");
        open_ms.push_back(s.open_in_preview(vault / "Large.md"));
    }
    float step = 40;
    for (int k = 0; k < 60; ++k) {
        auto start = Clock::now();
        if (!s.tw->scroll("editor-preview-scroll", {0, step})) step = -step;
        s.tw->draw();
        frame_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return true;
}

// The goals, measured once each and printed as goal lines.
void print_goals() {
    // The goal lines are printed together at the end, so a vault that fails to open on the way
    // ends the function with none of them printed.
    std::vector<double> open_ms, frame_ms, welcome_ms;
    if (!measure_large_note(true, open_ms, frame_ms)) return;
    std::vector<double> closed_open_ms, closed_frame_ms;
    if (!measure_large_note(false, closed_open_ms, closed_frame_ms)) return;
    {
        // The block closes this window before the rich vault's is opened, so two are not alive at
        // once.
        Session s;
        if (!s.open(g_demo_vault)) return;
        for (int k = 0; k < 10; ++k) {
            s.open_in_preview(g_demo_vault / "写作指南.md");
            welcome_ms.push_back(s.open_in_preview(g_demo_vault / "Welcome.md"));
        }
    }
    std::vector<double> rich_first_ms, rich_frame_ms;
    {
        Session s;
        fs::path rich = rich_vault();
        if (!s.open(rich)) return;
        for (int k = 0; k < 5; ++k) rich_first_ms.push_back(open_rich(s, rich));
        // Rich.md is still open from the last of the five rounds above, with its pending work
        // done, and the frames scroll through it.
        float step = 120;
        for (int k = 0; k < 60; ++k) rich_frame_ms.push_back(scroll_frame(s, step));
    }
    // Only for comparison: the goals below use the figures with the right sidebar open.
    std::printf("right sidebar closed: large note opens in %.1f ms, scrolls at %.2f ms per frame\n",
                median(closed_open_ms), median(closed_frame_ms));
    std::printf("goal large_note_open_preview: %.1f ms (target < 100 ms)\n", median(open_ms));
    std::printf("goal large_note_scroll_frame: %.2f ms (target < 8 ms)\n", median(frame_ms));
    std::printf("goal welcome_first_frame: %.2f ms (target < 10 ms)\n", median(welcome_ms));
    std::printf("goal rich_note_first_frame: %.1f ms (target < 150 ms)\n", median(rich_first_ms));
    std::printf("goal rich_note_scroll_frame: %.2f ms (target < 8 ms)\n", median(rich_frame_ms));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (!ombrix::bench::has_folder_argument(argc, argv)) {
        std::fprintf(stderr, "usage: %s DEMO_VAULT [benchmark flags]\n", argv[0]);
        return 2;
    }
    // The folder is read before benchmark::Initialize gets the arguments, which are then left to
    // the benchmark flags.
    const auto given = ombrix::bench::take_vault_argument(argc, argv);
    // Has to be a named variable that lives to the end of main: the mirror and the home folder are
    // inside it, and print_goals still opens windows on them.
    const ombrix::bench::ScratchFolder scratch("preview");
    g_demo_vault = scratch.path / "demo";
    g_home = scratch.path / "home";
    // canonical resolves symbolic links and throws when the folder does not exist; a mirror that
    // can't be made ends the program with status 1.
    if (!ombrix::bench::mirror_vault(fs::canonical(*given), g_demo_vault)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Measures in windows of its own, whatever benchmark filter was given.
    print_goals();
    return 0;
}
