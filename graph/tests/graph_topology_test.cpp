/*
 * Feeds small in-memory graphs with note texts and checks what GraphTopology answers about them.
 * The wiki-links in a text become directed edges. A target that no note was registered for becomes
 * a ghost: a node with an id and a name but no file behind it. Updating a note again replaces its
 * links while its node and id stay. Since ids, edges and link lists follow the order of the calls,
 * the order of the updates inside a test is part of what it checks.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/graph/graph_topology.hpp"

namespace graph_topology_test {

using namespace ombrix::graph;
using Names = std::vector<std::string>;
using EdgeList = std::vector<std::pair<std::string, std::string>>;

namespace {

// Registers a note with no tags under a made-up path, which for "A" is "/vault/A.md". Calling it
// again for the same name replaces that note's links, which is how the tests below model an edit.
void note(GraphTopology& graph, const std::string& name, const std::string& text) {
    graph.update_markdown_note(name, "/vault/" + name + ".md", {}, text);
}

}  // namespace

TEST(GraphTopologyTest, NewGraphIsEmpty) {
    GraphTopology graph;
    EXPECT_EQ(graph.next_id(), 0u);
    EXPECT_TRUE(graph.all_nodes().empty());
    EXPECT_TRUE(graph.all_edges().empty());
    // Asking for a name the graph has never met gives an empty list and not an error.
    EXPECT_TRUE(graph.get_backlinks("x").empty());
    EXPECT_TRUE(graph.get_forward_links("x").empty());
    EXPECT_TRUE(graph.orphan_notes().empty());
    EXPECT_TRUE(graph.unresolved_links().empty());
}

TEST(GraphTopologyTest, IdsFollowTheOrderNamesAreMet) {
    GraphTopology graph;
    EXPECT_EQ(graph.get_or_create_node_id("b"), 0u);
    EXPECT_EQ(graph.get_or_create_node_id("a"), 1u);
    // Asking again for "b" finds its node and uses up no id, so the next free one is still 2.
    EXPECT_EQ(graph.get_or_create_node_id("b"), 0u);
    EXPECT_EQ(graph.next_id(), 2u);
    const NoteNode* ghost = graph.find("a");
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->on_disk);
    EXPECT_FALSE(ghost->path);
    EXPECT_FALSE(ghost->kind);
}

TEST(GraphTopologyTest, NoteRegistersAsMarkdownWithLinksAndGhosts) {
    GraphTopology graph;
    graph.update_markdown_note("A", "/v/A.md", {"t1", "t2"}, "[[B]] and ![[C|see]]");
    const NoteNode* a = graph.find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->on_disk);
    EXPECT_EQ(a->kind, "markdown");
    EXPECT_EQ(a->path, fs::path("/v/A.md"));
    EXPECT_EQ(a->tags, (Names{"t1", "t2"}));
    EXPECT_EQ(graph.get_forward_links("A"), (Names{"B", "C"}));
    EXPECT_EQ(graph.get_backlinks("C"), (Names{"A"}));
    // The counts agree with the lists, unknown names count nothing.
    EXPECT_EQ(graph.forward_link_count("A"), 2u);
    EXPECT_EQ(graph.backlink_count("C"), 1u);
    EXPECT_EQ(graph.backlink_count("A"), 0u);
    EXPECT_EQ(graph.forward_link_count("nobody"), 0u);
    EXPECT_EQ(graph.backlink_count("nobody"), 0u);
    const NoteEdge* edge = graph.edge("A", "C");
    ASSERT_NE(edge, nullptr);
    // The alias is the part after the bar, and the "!" before the brackets sets the embed flag.
    EXPECT_EQ(edge->alias, "see");
    EXPECT_TRUE(edge->embed);
    EXPECT_EQ(graph.all_edges(), (EdgeList{{"A", "B"}, {"A", "C"}}));
}

TEST(GraphTopologyTest, RepeatedTargetMakesOneEdgeWithTheLastAlias) {
    GraphTopology graph;
    note(graph, "A", "[[B]] then [[B|bee]]");
    EXPECT_EQ(graph.edge_count(), 1u);
    ASSERT_NE(graph.edge("A", "B"), nullptr);
    // The second link to B finds the edge of the first and overwrites its alias, so the edge goes
    // from no alias to "bee" and A is listed once among the backlinks.
    EXPECT_EQ(graph.edge("A", "B")->alias, "bee");
    EXPECT_EQ(graph.get_backlinks("B"), (Names{"A"}));
}

TEST(GraphTopologyTest, SelfLinkIsDroppedAndTheNoteStaysAnOrphan) {
    GraphTopology graph;
    // The heading is cut off before names are compared, so "A#top" is also a link from A to
    // itself.
    note(graph, "A", "[[A]] [[A#top]]");
    EXPECT_EQ(graph.edge_count(), 0u);
    auto orphans = graph.orphan_notes();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].first, "A");
    EXPECT_EQ(orphans[0].second, fs::path("/vault/A.md"));
}

TEST(GraphTopologyTest, PerNoteUpdatesAddRemoveAndRenameLinks) {
    GraphTopology graph;
    note(graph, "A", "[[B]]");
    note(graph, "B", "");
    note(graph, "C", "[[B]]");

    // Add a link.
    note(graph, "A", "[[B]] [[C]]");
    EXPECT_EQ(graph.get_forward_links("A"), (Names{"B", "C"}));
    EXPECT_EQ(graph.get_backlinks("C"), (Names{"A"}));

    // Remove one.
    note(graph, "A", "[[C]]");
    EXPECT_EQ(graph.get_forward_links("A"), (Names{"C"}));
    EXPECT_EQ(graph.get_backlinks("B"), (Names{"C"}));

    // Rename a link target: the old target keeps its node, the new one is a ghost.
    note(graph, "C", "[[B2]]");
    EXPECT_TRUE(graph.get_backlinks("B").empty());
    EXPECT_EQ(graph.get_backlinks("B2"), (Names{"C"}));
    ASSERT_NE(graph.find("B"), nullptr);
    EXPECT_TRUE(graph.find("B")->on_disk);
    EXPECT_EQ(graph.all_edges(), (EdgeList{{"A", "C"}, {"C", "B2"}}));
    // B is now on disk with no edge in or out. B2 has none going out either, but it is a ghost
    // with a backlink, so it is not listed.
    auto orphans = graph.orphan_notes();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].first, "B");
}

TEST(GraphTopologyTest, UpdateReplacesTagsAndKeepsIds) {
    GraphTopology graph;
    graph.update_markdown_note("A", "/v/A.md", {"old"}, "[[B]]");
    graph.update_markdown_note("A", "/v/sub/A.md", {"new"}, "[[B]]");
    EXPECT_EQ(graph.find("A")->tags, Names{"new"});
    EXPECT_EQ(graph.find("A")->path, fs::path("/v/sub/A.md"));
    // A took id 0 and its target B id 1 in the first update; the second one meets no new name, so
    // the next id stays 2.
    EXPECT_EQ(graph.id_of("A"), 0u);
    EXPECT_EQ(graph.id_of("B"), 1u);
    EXPECT_EQ(graph.next_id(), 2u);
}

TEST(GraphTopologyTest, GhostNoLongerLinkedIsKeptButNotUnresolved) {
    GraphTopology graph;
    note(graph, "N1", "[[Missing]]");
    note(graph, "N2", "x [[Missing|m]]");
    auto unresolved = graph.unresolved_links();
    ASSERT_EQ(unresolved.size(), 1u);
    EXPECT_EQ(unresolved[0].first, "Missing");
    // A ghost is listed once, together with all notes that link to it, whatever alias they use.
    EXPECT_EQ(unresolved[0].second, (Names{"N1", "N2"}));

    note(graph, "N1", "nothing");
    note(graph, "N2", "nothing");
    EXPECT_TRUE(graph.unresolved_links().empty());
    ASSERT_NE(graph.find("Missing"), nullptr);
    // N1, N2 and the ghost: losing its last backlink does not remove a node.
    EXPECT_EQ(graph.all_nodes().size(), 3u);
}

TEST(GraphTopologyTest, RegisteringAGhostMakesItResolved) {
    GraphTopology graph;
    note(graph, "A", "[[B]]");
    ASSERT_EQ(graph.unresolved_links().size(), 1u);
    graph.register_disk_note_with_type("B", "/v/B.canvas", {}, "canvas");
    EXPECT_TRUE(graph.unresolved_links().empty());
    EXPECT_EQ(graph.find("B")->kind, "canvas");
}

TEST(GraphTopologyTest, OrphansAndUnresolvedSortByLowerCasedName) {
    GraphTopology graph;
    for (const char* name : {"b", "A", "a2", "Éclair", "éa"}) note(graph, name, "");
    Names orphan_names;
    for (const auto& [name, path] : graph.orphan_notes()) orphan_names.push_back(name);
    // Lower-casing reaches beyond ASCII: "Éclair" is compared as "éclair", which comes after "éa"
    // because "c" follows "a". By raw bytes the capital É would sort first.
    EXPECT_EQ(orphan_names, (Names{"A", "a2", "b", "éa", "Éclair"}));

    GraphTopology ghosts;
    note(ghosts, "src", "[[zeta]] [[Beta]] [[alpha]] [[ALPHA2]]");
    Names ghost_names;
    for (const auto& [name, from] : ghosts.unresolved_links()) ghost_names.push_back(name);
    EXPECT_EQ(ghost_names, (Names{"alpha", "ALPHA2", "Beta", "zeta"}));
}

TEST(GraphTopologyTest, NamesAreComparedByteForByte) {
    GraphTopology graph;
    note(graph, "Note", "");
    note(graph, "A", "[[note]] [[folder/Note]] [[Note.md]]");
    EXPECT_TRUE(graph.get_backlinks("Note").empty());
    // No vault is involved here, so nothing matches up letter case, folders or extensions, and
    // each spelling becomes a ghost of its own.
    EXPECT_EQ(graph.get_forward_links("A"), (Names{"note", "folder/Note", "Note.md"}));
    EXPECT_EQ(graph.unresolved_links().size(), 3u);
}

TEST(GraphTopologyTest, LinksGivenByANodesOwnNameSurviveGrowth) {
    GraphTopology graph;
    note(graph, "A", "");
    std::vector<WikiLink> links;
    for (int i = 0; i < 100; ++i)
        links.push_back(WikiLink{fmt::format("t{}", i), "", {}, {}, false});
    // The name passed in refers to the string inside the graph's own node. Adding 100 targets can
    // move the nodes, so the update must not read the name through that reference once it has
    // started adding.
    graph.update_note_links(graph.all_nodes()[0].name, links);
    EXPECT_EQ(graph.get_forward_links("A").size(), 100u);
    EXPECT_EQ(graph.get_backlinks("t99"), (Names{"A"}));
}

TEST(GraphTopologyTest, EdgeOrderStaysStableThroughManyUpdates) {
    GraphTopology graph;
    // Enough churn to make the edge store compact itself.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 60; ++i) {
            // The second target shifts by one each round, so each update drops an edge and adds
            // another. In round 0 it is the note itself, and only the link to hub remains.
            std::string text = fmt::format("[[hub]] [[n{}]]", (i + round) % 60);
            note(graph, fmt::format("n{}", i), text);
        }
    }
    auto edges = graph.all_edges();
    EXPECT_EQ(edges.size(), graph.edge_count());
    // Every note links to hub first, and its edges sit in the order they were added.
    size_t hub_links = 0;
    for (const auto& [from, to] : edges) hub_links += to == "hub";
    EXPECT_EQ(hub_links, 60u);
    auto back = graph.get_backlinks("hub");
    ASSERT_EQ(back.size(), 60u);
    EXPECT_EQ(back.front(), "n0");
    EXPECT_EQ(back.back(), "n59");
    for (int i = 0; i < 60; ++i) {
        // Only the last round, number 49, counts: n0 ends up linking to n49, and n11 wraps around
        // to n0.
        int target = (i + 49) % 60;
        Names expected{"hub"};
        if (target != i) expected.push_back(fmt::format("n{}", target));
        EXPECT_EQ(graph.get_forward_links(fmt::format("n{}", i)), expected);
    }
}

TEST(GraphTopologyTest, RevisionGrowsWithEveryChangeAndNeverGoesBack) {
    GraphTopology graph;
    uint64_t seen = graph.revision();
    // Each step changes the graph in a different way; reads change nothing.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"new note with links", [&] { note(graph, "A", "[[B]] [[C]]"); }},
        {"same note, other links", [&] { note(graph, "A", "[[C]]"); }},
        {"links of a text", [&] { graph.update_note_links("B", std::vector<WikiLink>{}); }},
        {"ghost node", [&] { graph.get_or_create_node_id("Ghost"); }},
        {"typed note",
         [&] { graph.register_disk_note_with_type("D", "/vault/D.canvas", {}, "canvas"); }},
        {"clear", [&] { graph.clear(); }},
    };
    // The steps share one graph and build on each other. By the third, B is a ghost without links
    // of its own, so giving it an empty list must raise the revision even though no edge changes.
    for (const auto& [what, step] : steps) {
        step();
        // This holds for the clear step too: emptying the graph must not set the revision back, or
        // someone comparing revisions could take the emptied graph for one already seen.
        EXPECT_GT(graph.revision(), seen) << what;
        seen = graph.revision();
        (void)graph.get_forward_links("A");
        (void)graph.get_backlinks("C");
        EXPECT_EQ(graph.revision(), seen) << what << " then reads";
    }
}
}  // namespace graph_topology_test
