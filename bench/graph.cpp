// The link graph over a large vault: a full index with the note cache warm,
// a per-note update, and one force-simulation step at several graph sizes.
//   graph <vault folder> [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/graph/force_simulation.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/vault/vault.hpp"

namespace {

using ombrix::graph::ForceSimulation;
using ombrix::graph::GraphTopology;
using ombrix::graph::RepulsionMethod;
using ombrix::vault::Vault;

struct Fixture {
    Vault vault;
    GraphTopology graph;
    // Notes to update in turn: name, path, tags and text.
    struct Note {
        std::string name;
        std::filesystem::path path;
        std::vector<std::string> tags;
        std::string text;
    };
    std::vector<Note> notes;
    // The tree nodes of those notes.
    std::vector<const ombrix::vault::FileTreeNode*> note_nodes;
};

double g_update_changed_ms = 0;

const ombrix::vault::FileTreeNode* tree_node_at(const ombrix::vault::FileTreeNode& node,
                                                const std::filesystem::path& path) {
    if (node.path == path) return &node;
    for (const auto& child : node.children) {
        if (auto found = tree_node_at(child, path)) return found;
    }
    return nullptr;
}

std::optional<Fixture> g_fixture;

Fixture& fixture() {
    return *g_fixture;
}

void load(const std::filesystem::path& folder) {
    auto vault = Vault::open(folder);
    if (!vault) {
        std::fprintf(stderr, "%s\n", vault.error().full_message().c_str());
        std::exit(1);
    }
    g_fixture.emplace(Fixture{std::move(*vault), GraphTopology(), {}});
    Fixture& f = fixture();
    auto cold_start = std::chrono::steady_clock::now();
    f.graph.index_vault(f.vault);  // fills the note cache
    double cold_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cold_start)
            .count();
    std::printf("graph: %zu nodes, %zu edges; first index (cache cold) %.1f ms\n",
                f.graph.node_count(), f.graph.edge_count(), cold_ms);
    for (const auto& node : f.graph.all_nodes()) {
        if (node.kind != "markdown" || !node.path) continue;
        auto entry = f.vault.read_cached_note(*node.path, ombrix::vault::PathOrigin::Tree);
        if (!entry) continue;
        f.notes.push_back(
            {node.name, *node.path, entry->frontmatter().tags, std::string(entry->body())});
        if (f.notes.size() == 1000) break;
    }
    for (const auto& note : f.notes) {
        if (auto node = tree_node_at(f.vault.tree(), note.path)) f.note_nodes.push_back(node);
    }
}

void BM_IndexVaultWarmCache(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.graph.index_vault(f.vault);
        benchmark::DoNotOptimize(f.graph.edge_count());
    }
    state.counters["nodes"] = static_cast<double>(f.graph.node_count());
    state.counters["edges"] = static_cast<double>(f.graph.edge_count());
}
BENCHMARK(BM_IndexVaultWarmCache)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The index as the window builds it at start-up: a new, empty graph over a
// warm note cache (the graph's destruction is not timed).
void BM_IndexVaultFreshGraph(benchmark::State& state) {
    Fixture& f = fixture();
    size_t edges = 0;
    for (auto _ : state) {
        auto graph = std::make_unique<GraphTopology>();
        graph->index_vault(f.vault);
        edges = graph->edge_count();
        state.PauseTiming();
        graph.reset();
        state.ResumeTiming();
    }
    state.counters["edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_IndexVaultFreshGraph)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One saved note: its links extracted again and its outgoing edges replaced.
void BM_UpdateOneNote(benchmark::State& state) {
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        const auto& note = f.notes[i++ % f.notes.size()];
        f.graph.update_markdown_note(note.name, note.path, note.tags, note.text);
    }
}
BENCHMARK(BM_UpdateOneNote)->Unit(benchmark::kMicrosecond);

// One note changed on disk, as the window takes it in: the file read again
// and its node, tags and links replaced, the rest of the graph untouched.
void BM_UpdateChangedNoteFromDisk(benchmark::State& state) {
    Fixture& f = fixture();
    if (f.note_nodes.empty()) return state.SkipWithError("no notes");
    size_t i = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto* node = f.note_nodes[i++ % f.note_nodes.size()];
        f.vault.drop_cached(node->path);
        f.graph.update_files(f.vault, {.modified = {node->path}});
    }
    const double total_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        g_update_changed_ms = total_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateChangedNoteFromDisk)->Unit(benchmark::kMicrosecond);

// The first `count` nodes of the graph (ghosts included) with the edges
// among them, on the start rings and after 50 steps.
ForceSimulation simulation_of(size_t count) {
    const GraphTopology& graph = fixture().graph;
    std::vector<std::pair<std::string, bool>> nodes;
    std::unordered_set<std::string> names;
    for (const auto& node : graph.all_nodes()) {
        if (nodes.size() == count) break;
        nodes.emplace_back(node.name, !node.on_disk);
        names.insert(node.name);
    }
    std::vector<std::pair<std::string, std::string>> edges;
    for (auto& edge : graph.all_edges()) {
        if (names.contains(edge.first) && names.contains(edge.second))
            edges.push_back(std::move(edge));
    }
    ForceSimulation sim = ForceSimulation::for_board();
    sim.sync_topology(nodes, edges);
    return sim;
}

void simulation_step(benchmark::State& state, RepulsionMethod method) {
    ForceSimulation sim = simulation_of(static_cast<size_t>(state.range(0)));
    for (int i = 0; i < 50; ++i) sim.step(ombrix::graph::kBatchStepDt, method);
    for (auto _ : state) {
        sim.step(ombrix::graph::kBatchStepDt, method);
        benchmark::DoNotOptimize(sim.nodes().front().x);
    }
    state.counters["nodes"] = static_cast<double>(sim.nodes().size());
    state.counters["edges"] = static_cast<double>(sim.edges().size());
}

void BM_SimulationStep(benchmark::State& state) {
    simulation_step(state, RepulsionMethod::Automatic);
}
BENCHMARK(BM_SimulationStep)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// Where the all-pairs step stops being cheap (the automatic choice switches
// to Barnes–Hut above ombrix::graph::kExactRepulsionLimit nodes).
void BM_SimulationStepExact(benchmark::State& state) {
    simulation_step(state, RepulsionMethod::Exact);
}
BENCHMARK(BM_SimulationStepExact)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(2500)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

void BM_SimulationStepBarnesHut(benchmark::State& state) {
    simulation_step(state, RepulsionMethod::BarnesHut);
}
BENCHMARK(BM_SimulationStepBarnesHut)->Arg(2000)->Arg(3000)->Unit(benchmark::kMillisecond);

// A whole index as a changed tree needs it: the link resolver made again,
// then every note's links resolved through it (the note cache warm).
void print_index_goal() {
    Fixture& f = fixture();
    std::vector<double> runs;
    std::vector<double> resolver_runs;
    for (int i = 0; i < 7; ++i) {
        f.vault.bump_generation();
        const auto start = std::chrono::steady_clock::now();
        const auto resolver = f.vault.link_resolver();
        const auto resolved = std::chrono::steady_clock::now();
        GraphTopology graph;
        graph.index_vault(f.vault);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(graph.edge_count());
        runs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        resolver_runs.push_back(
            std::chrono::duration<double, std::milli>(resolved - start).count());
    }
    std::sort(runs.begin(), runs.end());
    std::sort(resolver_runs.begin(), resolver_runs.end());
    std::printf("graph: link resolver made in %.1f ms (median of 7)\n", resolver_runs[3]);
    std::printf("goal graph_index_with_resolver: %.1f ms (target < 1000 ms)\n", runs[3]);
}

}  // namespace

int main(int argc, char** argv) {
    const auto folder_argument = ombrix::bench::take_vault_argument(argc, argv);
    if (!folder_argument) return 2;
    const std::filesystem::path folder = *folder_argument;
    load(folder);
    ombrix::bench::run_benchmarks(argc, argv);
    std::printf("goal graph_update_one_note: %.3f ms (target < 1 ms)\n", g_update_changed_ms);
    print_index_goal();
    return 0;
}
