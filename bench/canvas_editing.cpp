// Editing a canvas board of 10,000 cards and 10,000 connectors without a
// window: nudging a card, deleting and duplicating 5,000 selected cards,
// selecting every card with the marquee, colouring and locking all 10,000
// selected cards and the flow layout, each timed
// through the board's change protocol (the undo snapshot and the whole
// document serialised for the file included); then the memory 40 undo
// steps of those operations hold. Takes no vault; any argument is ignored
// apart from Google Benchmark's flags.

#include <fmt/format.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/canvas/board_model.hpp"

namespace {

using namespace ombrix;
using ombrix::bench::Clock;

constexpr int kColumns = 100;
constexpr int kCards = 10000;
constexpr int kRuns = 20;  // timed runs of each operation
constexpr float kColumnStep = 300.0f;
constexpr float kRowStep = 180.0f;

// A 100 × 100 grid of cards, each joined to the next.
std::string big_board() {
    canvas::CanvasDocument doc;
    for (int i = 0; i < kCards; ++i) {
        doc.nodes.push_back({.id = fmt::format("n{}", i),
                             .type = "text",
                             .x = static_cast<float>(i % kColumns) * kColumnStep,
                             .y = static_cast<float>(i / kColumns) * kRowStep,
                             .width = 220,
                             .height = 110,
                             .text = fmt::format("Card {}\nsecond line", i),
                             .color = std::to_string(i % 7)});
    }
    for (int i = 0; i < kCards; ++i) {
        doc.edges.push_back({.id = fmt::format("e{}", i),
                             .from_node = fmt::format("n{}", i),
                             .to_node = fmt::format("n{}", (i + 1) % kCards)});
    }
    return doc.to_json_pretty();
}

long long heap_in_use() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// A marquee drag over board points (the view at pan 0, zoom 1).
void marquee(canvas::BoardModel& board, canvas::Point from, canvas::Point to) {
    board.on_board_mouse_down({.position = from});
    board.on_board_mouse_move({.position = to});
    board.on_board_mouse_up({.position = to});
}

// The top half of the grid: 5,000 cards.
void select_half(canvas::BoardModel& board) {
    marquee(board, {-10.0f, -10.0f}, {kColumns * kColumnStep, 49 * kRowStep + 50.0f});
}

void select_everything(canvas::BoardModel& board) {
    marquee(board, {-10.0f, -10.0f}, {kColumns * kColumnStep, kColumns * kRowStep});
}

struct Fixture {
    canvas::BoardModel board{{.id_seed = 9}};
    Fixture() {
        board.load_json(big_board());
        (void)board.take_outbox();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Times `step` (after `prepare`, untimed) and undoes it afterwards.
void time_step(benchmark::State& state, const std::function<void(canvas::BoardModel&)>& prepare,
               const std::function<void(canvas::BoardModel&)>& step, bool undo = true) {
    canvas::BoardModel& board = fixture().board;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(board);
        (void)board.take_outbox();
        state.ResumeTiming();
        step(board);
        auto out = board.take_outbox();
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        if (undo) {
            board.undo();
            (void)board.take_outbox();
        }
        state.ResumeTiming();
    }
}

void BM_Nudge(benchmark::State& state) {
    time_step(
        state, [](canvas::BoardModel& b) { b.select_node("n5050"); },
        [](canvas::BoardModel& b) { b.move_selected_nudge(28.0f, 0.0f); });
}

void BM_Delete(benchmark::State& state) {
    time_step(state, select_half, [](canvas::BoardModel& b) { b.delete_selected(); });
}

void BM_Duplicate(benchmark::State& state) {
    time_step(state, select_half, [](canvas::BoardModel& b) { b.duplicate_selected(); });
}

void BM_MarqueeSelectAll(benchmark::State& state) {
    time_step(
        state, [](canvas::BoardModel& b) { b.select_node("n0"); }, select_everything, false);
}

// Every card selected, then a colour for all of them.
void BM_Colour(benchmark::State& state) {
    time_step(state, select_everything,
              [](canvas::BoardModel& b) { b.set_selected_node_color(std::string("3")); });
}

// Every card selected, then all of them locked.
void BM_Lock(benchmark::State& state) {
    time_step(state, select_everything, [](canvas::BoardModel& b) { b.toggle_lock_selected(); });
}

void BM_FlowLayout(benchmark::State& state) {
    time_step(
        state, [](canvas::BoardModel&) {}, [](canvas::BoardModel& b) { b.apply_flow_layout(); });
}

// Heap held after 40 steps cycling nudge, duplicate, delete and flow layout
// on a fresh board, beyond the board itself.
double undo_history_megabytes() {
    malloc_trim(0);
    long long before = heap_in_use();
    Fixture f;
    long long loaded = heap_in_use();
    canvas::BoardModel& board = f.board;
    for (int step = 0; step < 40; ++step) {
        switch (step % 4) {
            case 0:
                board.select_node(fmt::format("n{}", step * 97 % kCards));
                board.move_selected_nudge(28.0f, 28.0f);
                break;
            case 1:
                select_half(board);
                board.duplicate_selected();
                break;
            case 2:
                board.delete_selected();
                break;
            default:
                board.apply_flow_layout();
                board.reset_view();
        }
        (void)board.take_outbox();
    }
    long long after = heap_in_use();
    fmt::print("undo history: {} steps; board {:.1f} MB, then {:.1f} MB more\n",
               board.undo_stack().size(), static_cast<double>(loaded - before) / 1e6,
               static_cast<double>(after - loaded) / 1e6);
    return static_cast<double>(after - loaded) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    fixture();
    fmt::print("board: {} cards, {} connectors\n", fixture().board.document().nodes.size(),
               fixture().board.document().edges.size());
    struct Goal {
        const char* name;
        void (*run)(benchmark::State&);
    } goals[] = {{"nudge_10k", BM_Nudge},
                 {"delete_5000_of_10k", BM_Delete},
                 {"duplicate_5000_of_10k", BM_Duplicate},
                 {"marquee_select_all_10k", BM_MarqueeSelectAll},
                 {"colour_10k_selected", BM_Colour},
                 {"lock_10k_selected", BM_Lock},
                 {"flow_layout_10k", BM_FlowLayout}};
    for (const Goal& g : goals) {
        benchmark::RegisterBenchmark(g.name, g.run)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kRuns);
    }
    ombrix::bench::GoalReporter reporter;
    ombrix::bench::run_benchmarks(argc, argv, &reporter);
    double history = undo_history_megabytes();
    for (const Goal& g : goals) {
        auto found = reporter.ms.find(fmt::format("{}/iterations:{}", g.name, kRuns));
        if (found != reporter.ms.end()) ombrix::bench::print_goal(g.name, found->second, "ms", 20);
    }
    ombrix::bench::print_goal("undo_40_steps_memory", history, "MB", 20);
    return 0;
}
