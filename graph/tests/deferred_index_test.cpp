// A full index built away from the graph that will hold it: built from the
// tree's sources like `index_vault`, taken by the first use of the graph,
// built by that use when no job started it, dropped by a newer full index.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ombrix/core/file_io.hpp"
#include "ombrix/graph/deferred_index.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/graph/index_sources.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/vault.hpp"

namespace deferred_index_test {

using namespace ombrix::graph;
using ombrix::testing::TempFolder;
using ombrix::vault::CachedNoteEntry;
using ombrix::vault::Vault;
using Names = std::vector<std::string>;

namespace {

// Comparing next_id as well as nodes and edges means that both graphs must have handed out the
// same number of ids. A failed ASSERT leaves this helper but not the test that called it.
void expect_same_graph(const GraphTopology& got, const GraphTopology& want) {
    EXPECT_EQ(got.next_id(), want.next_id());
    ASSERT_EQ(got.all_nodes(), want.all_nodes());
    const auto edges = want.all_edges();
    ASSERT_EQ(got.all_edges(), edges);
    for (const auto& [source, target] : edges) {
        const NoteEdge* a = got.edge(source, target);
        const NoteEdge* b = want.edge(source, target);
        // Both pointers are checked before they are dereferenced, so a missing edge is a test
        // failure and not a crash.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b) << source << " -> " << target;
    }
}

// Each note as the vault reads a note of its tree from disk.
GraphTopology::NoteReader disk_reader() {
    // The index argument goes unused, since the path is enough to find the file. A file that
    // cannot be read gives nullopt instead of an entry with empty text.
    return [](size_t, const fs::path& path) -> std::optional<CachedNoteEntry> {
        auto text = ombrix::core::read_file_utf8(path);
        if (!text) return std::nullopt;
        return CachedNoteEntry::from_text(std::move(*text));
    };
}

// "A" links to "B"; "B" exists.
GraphTopology two_notes() {
    // "A" is added first, so its link names a note that has not been added yet; the second update
    // then supplies "B" itself.
    GraphTopology graph;
    graph.update_markdown_note("A", "/v/A.md", {}, "[[B]]");
    graph.update_markdown_note("B", "/v/B.md", {}, "");
    return graph;
}

}  // namespace

TEST(IndexSourcesTest, IndexFromTheSourcesIsTheVaultIndex) {
    TempFolder dir;
    dir.write("Home.md",
              "---\ntags: [start, home]\n---\n[[Plan|the plan]] and ![[Board]] [[Ghost]]");
    // Covers the link forms that could come out differently: the same target twice, once with a
    // heading, a link by path, and a note that links to itself. The next file shares its stem, so
    // "Plan" alone names two notes.
    dir.write("notes/Plan.md", "# Plan\n[[Home]] [[Home#Top]] [[notes/Deep]] [[Plan]]");
    dir.write("notes/deeper/Plan.md", "same stem [[Idea]]");
    dir.write("private/Hidden.md", "[[Home]]");
    dir.write(".hidden/Skipped.md", "[[Home]]");
    dir.write(
        "Board.canvas",
        R"({"nodes": [{"id": "1", "type": "file", "file": "notes/Plan.md"}], "t": "[[Idea]]"})");
    dir.write("Sketch.excalidraw.md", "[[Home]]");
    dir.write("Bad.md", std::string("\xff\xfe [[Home]]", 12));
    dir.write("assets/photo.png", "png");
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault.has_value());

    GraphTopology from_sources;
    IndexSources sources = IndexSources::of_tree(vault->tree());
    from_sources.index_sources(sources, disk_reader());
    GraphTopology from_vault;
    from_vault.index_vault(*vault);

    EXPECT_EQ(sources.size(), 6u);  // notes, canvas, drawing; not the private folder
    // Two empty graphs would compare equal, so the reference graph must first be shown to have
    // links.
    ASSERT_GT(from_vault.edge_count(), 5u);
    expect_same_graph(from_sources, from_vault);
    EXPECT_EQ(from_sources.find("Home")->tags, (Names{"start", "home"}));
}

TEST(DeferredIndexTest, ReadersTakeTheIndexTheJobBuilt) {
    std::promise<void> started;
    // The two promises fix the order of events: the build reports that it has started, then stays
    // blocked until the test lets it go on. A second build would call set_value again, which
    // throws.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> builds{0};
    std::thread::id built_on;
    auto index = std::make_shared<DeferredIndex>([&] {
        ++builds;
        built_on = std::this_thread::get_id();
        started.set_value();
        released.wait();
        return two_notes();
    });
    GraphTopology graph;
    graph.defer_index(index);
    std::thread job([&] { index->run(); });
    // Taken before the join, because a joined thread no longer reports its id.
    const std::thread::id job_id = job.get_id();
    started.get_future().wait();

    // Still building: nothing is taken without waiting.
    EXPECT_TRUE(graph.index_pending());
    // Must return at once with false. If it waited, the test would hang, as nothing releases the
    // build until the next line.
    EXPECT_FALSE(graph.take_index_if_built(*index));
    // A thread of its own does the release, so that the main thread can go straight on to the read
    // and wait there.
    std::thread releaser([&] { release.set_value(); });
    // A read waits for the job and sees its index.
    EXPECT_EQ(graph.get_backlinks("B"), (Names{"A"}));
    EXPECT_FALSE(graph.index_pending());
    job.join();
    releaser.join();
    EXPECT_EQ(builds.load(), 1);
    // built_on is a plain variable written by the job; the join above makes it sound to read here.
    EXPECT_EQ(built_on, job_id);
}

TEST(DeferredIndexTest, AReaderBuildsTheIndexNobodyStarted) {
    std::thread::id built_on;
    auto index = std::make_shared<DeferredIndex>([&] {
        built_on = std::this_thread::get_id();
        return two_notes();
    });
    GraphTopology graph;
    graph.defer_index(index);
    // Nobody has called run(), so this read builds the index itself, on its own thread, and
    // returns after the result is in place.
    EXPECT_EQ(graph.backlink_count("B"), 1u);
    EXPECT_EQ(built_on, std::this_thread::get_id());
    // The job that comes later finds nothing to do and nothing to hand over.
    index->run();
    EXPECT_FALSE(graph.take_index_if_built(*index));
    EXPECT_EQ(graph.node_count(), 2u);
}

TEST(DeferredIndexTest, ChangesMadeBeforeTheIndexLandsApplyOnTopOfIt) {
    auto index = std::make_shared<DeferredIndex>([] { return two_notes(); });
    GraphTopology graph;
    const uint64_t before = graph.revision();
    graph.defer_index(index);
    index->run();
    // A note saved while the index was on its way: its links are not lost.
    graph.update_markdown_note("C", "/v/C.md", {"new"}, "[[B]] [[A]]");
    EXPECT_EQ(graph.get_backlinks("B"), (Names{"A", "C"}));
    EXPECT_EQ(graph.get_backlinks("A"), (Names{"C"}));
    EXPECT_EQ(graph.find("C")->tags, (Names{"new"}));
    EXPECT_GT(graph.revision(), before);
}

TEST(DeferredIndexTest, TakingTheBuiltIndexKeepsTheRevisionGrowing) {
    GraphTopology graph;
    // Gives the graph a history of its own that is longer than the index's two updates. Anyone who
    // compares revisions to notice a change would miss it if the counter went back to the index's
    // smaller value.
    for (int i = 0; i < 50; ++i) graph.get_or_create_node_id(fmt::format("n{}", i));
    const uint64_t before = graph.revision();
    auto index = std::make_shared<DeferredIndex>([] { return two_notes(); });
    graph.defer_index(index);
    index->run();
    auto other = std::make_shared<DeferredIndex>([] { return GraphTopology(); });
    EXPECT_FALSE(graph.take_index_if_built(*other));  // not this graph's index
    EXPECT_TRUE(graph.take_index_if_built(*index));
    EXPECT_FALSE(graph.index_pending());
    EXPECT_GT(graph.revision(), before);
    // The index replaces what the graph held: the fifty nodes are gone, not merged with the two
    // new ones.
    EXPECT_EQ(graph.node_count(), 2u);
}

TEST(DeferredIndexTest, ANewerFullIndexDropsTheDeferredOne) {
    TempFolder dir;
    dir.write("Now.md", "[[Later]]");
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault.has_value());
    GraphTopology stale;
    stale.update_markdown_note("Stale", "/v/Stale.md", {}, "");

    for (bool by_clear : {false, true}) {
        SCOPED_TRACE(by_clear ? "clear" : "index_vault");
        // Returns a copy of stale, so both rounds of the loop start from the same graph.
        auto index = std::make_shared<DeferredIndex>([&] { return stale; });
        GraphTopology graph;
        graph.defer_index(index);
        if (by_clear) {
            graph.clear();
        } else {
            graph.index_vault(*vault);
        }
        EXPECT_FALSE(graph.index_pending());
        // The job may still run after its index was dropped. Its result must not find a way back
        // into the graph.
        index->run();
        EXPECT_FALSE(graph.take_index_if_built(*index));
        EXPECT_EQ(graph.find("Stale"), nullptr);
        // index_vault leaves two nodes, "Now" and the "Later" it links to, while clear leaves
        // none.
        EXPECT_EQ(graph.node_count(), by_clear ? 0u : 2u);
    }
}

TEST(DeferredIndexTest, ACopyTakesTheIndexFirst) {
    auto index = std::make_shared<DeferredIndex>([] { return two_notes(); });
    GraphTopology graph;
    graph.defer_index(index);
    GraphTopology copy = graph;
    // Asked before any read, since a read would itself take the index and hide whether the copy
    // had done so.
    EXPECT_FALSE(graph.index_pending());
    EXPECT_FALSE(copy.index_pending());
    EXPECT_EQ(copy.get_backlinks("B"), (Names{"A"}));
    EXPECT_EQ(graph.get_backlinks("B"), (Names{"A"}));
}

TEST(DeferredIndexTest, ABuildThatFailsReportsToTheReader) {
    auto index = std::make_shared<DeferredIndex>(
        []() -> GraphTopology { throw std::runtime_error("disk gone"); });
    GraphTopology graph;
    graph.defer_index(index);
    // An exception that escaped a thread's function would end the whole program, so run() has to
    // keep it for the reader.
    std::thread job([&] { index->run(); });
    job.join();
    // The first read gets the stored exception. After that the deferred index is given up, so the
    // next read sees an empty graph instead of throwing again.
    EXPECT_THROW((void)graph.node_count(), std::runtime_error);
    EXPECT_FALSE(graph.index_pending());
    EXPECT_EQ(graph.node_count(), 0u);
}
}  // namespace deferred_index_test
