// Updating the graph file by file ends where a full index of the vault
// starts: the same files, kinds, tags and links.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/vault.hpp"

namespace incremental_update_test {

using namespace ombrix::graph;
using ombrix::testing::TempFolder;
using ombrix::vault::FileTreeNode;
using ombrix::vault::Vault;

namespace {

// What a reader of the graph can tell apart: files with their kind, path
// and tags, edges with their alias and embed flag, and the ghosts that
// something links to. Ids and order are not compared.
struct Seen {
    std::set<std::tuple<std::string, std::string, std::string, std::vector<std::string>>> files;
    std::set<std::tuple<std::string, std::string, std::string, bool>> edges;
    std::set<std::string> linked_ghosts;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(const GraphTopology& graph) {
    Seen out;
    std::set<std::string> targets;
    for (const auto& [source, target] : graph.all_edges()) {
        const NoteEdge* e = graph.edge(source, target);
        out.edges.emplace(source, target, e->alias.value_or("-"), e->embed);
        targets.insert(target);
    }
    for (const NoteNode& node : graph.all_nodes()) {
        if (node.on_disk) {
            out.files.emplace(node.name, node.kind.value_or("?"), node.path->string(), node.tags);
        } else if (targets.contains(node.name)) {
            out.linked_ghosts.insert(node.name);
        }
    }
    return out;
}

std::string describe(const Seen& s) {
    std::string out;
    for (const auto& [name, kind, path, tags] : s.files) out += "file " + name + " " + kind + "\n";
    for (const auto& [a, b, alias, embed] : s.edges) out += "edge " + a + " -> " + b + "\n";
    for (const auto& g : s.linked_ghosts) out += "ghost " + g + "\n";
    return out;
}

const FileTreeNode* find_node(const FileTreeNode& node, const fs::path& path) {
    if (node.path == path) return &node;
    for (const FileTreeNode& child : node.children) {
        if (auto found = find_node(child, path)) return found;
    }
    return nullptr;
}

struct Step {
    const char* what;
    // Changes the files; returns the paths (relative) created or modified
    // and those removed.
    std::function<void(TempFolder&)> change;
    std::vector<std::string> written;
    std::vector<std::string> removed;
};

TEST(IncrementalUpdateTest, FileByFileUpdatesMatchAFullIndex) {
    TempFolder dir;
    dir.write("Home.md", "---\ntags: [start]\n---\n[[Plan]] [[Ghost|g]] ![[Board]]\n");
    dir.write("notes/Plan.md", "Back to [[Home]] and [[Idea]]\n");
    dir.write("notes/Lonely.md", "no links");
    dir.write("Board.canvas", R"({"nodes":[{"id":"1","type":"file","file":"notes/Plan.md"}]})");
    auto opened = Vault::open(dir.path());
    ASSERT_TRUE(opened);
    Vault vault = std::move(*opened);
    GraphTopology graph;
    graph.index_vault(vault);

    const std::vector<Step> steps = {
        {"a new note resolves a ghost",
         [](TempFolder& d) {
             d.write("Idea.md", "---\ntags: [x, y]\n---\n[[Home]] [[New Ghost]]");
         },
         {"Idea.md"},
         {}},
        {"an edit changes links and tags",
         [](TempFolder& d) { d.write("notes/Plan.md", "---\ntags: [p]\n---\n[[Lonely|alone]]\n"); },
         {"notes/Plan.md"},
         {}},
        {"a canvas changes its cards",
         [](TempFolder& d) {
             d.write("Board.canvas", R"({"nodes":[{"id":"1","type":"text","text":"[[Idea]]"}]})");
         },
         {"Board.canvas"},
         {}},
        {"a linked note removed becomes a ghost",
         [](TempFolder& d) { fs::remove(d.path() / "notes/Lonely.md"); },
         {},
         {"notes/Lonely.md"}},
        {"a folder of notes arrives, a private one stays out",
         [](TempFolder& d) {
             d.write("more/A.md", "[[B]] [[Home]]");
             d.write("more/sub/B.md", "![[A]]");
             d.write("more/private/Secret.md", "[[Home]]");
             d.write("more/Pic.draw", "{}");
         },
         {"more"},
         {}},
        {"a folder removed takes its files along",
         [](TempFolder& d) { fs::remove_all(d.path() / "more"); },
         {},
         {"more"}},
        {"a rename is a removal and a creation",
         [](TempFolder& d) { fs::rename(d.path() / "Idea.md", d.path() / "notes/Idea 2.md"); },
         {"notes/Idea 2.md"},
         {"Idea.md"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(dir);
        vault.refresh_tree();
        for (const auto& rel : step.removed) graph.forget_files_under(vault.root() / rel);
        for (const auto& rel : step.written) {
            const FileTreeNode* node = find_node(vault.tree(), vault.root() / rel);
            ASSERT_NE(node, nullptr) << rel;
            vault.drop_cached(node->path);
            graph.update_tree_files(vault, *node);
        }
        GraphTopology full;
        full.index_vault(vault);
        EXPECT_EQ(seen(graph), seen(full)) << "incremental:\n"
                                           << describe(seen(graph)) << "full:\n"
                                           << describe(seen(full));
    }
}

// The window registers a saved note by its text, and updates from disk
// between two changes of the tree reuse what they knew of its files: links
// to a note registered either way find it, and a forgotten file is no
// longer a link target while the tree still lists it.
TEST(IncrementalUpdateTest, UpdatesWithTheTreeUnchangedMatchAFullIndex) {
    TempFolder dir;
    dir.write("A.md", "[[B]]");
    dir.write("sub/B.md", "[[A]]");
    auto opened = Vault::open(dir.path());
    ASSERT_TRUE(opened);
    Vault vault = std::move(*opened);
    GraphTopology graph;
    graph.index_vault(vault);
    auto full_index = [&] {
        GraphTopology full;
        full.index_vault(vault);
        return seen(full);
    };
    auto update_from_disk = [&](const char* rel) {
        const FileTreeNode* node = find_node(vault.tree(), vault.root() / rel);
        ASSERT_NE(node, nullptr) << rel;
        vault.drop_cached(node->path);
        graph.update_tree_files(vault, *node);
    };

    // The tree changes and is taken in before the new note is registered.
    dir.write("sub/C.md", "[[A]]");
    vault.refresh_tree();
    update_from_disk("A.md");
    graph.update_markdown_note("C", vault.root() / "sub/C.md", {}, "[[A]]");
    dir.write("A.md", "[[B]] [[sub/C]]");
    update_from_disk("A.md");
    EXPECT_EQ(seen(graph), full_index()) << describe(seen(graph));

    dir.write("A.md", "[[sub/C]] [[B|bee]]");
    update_from_disk("A.md");
    EXPECT_EQ(seen(graph), full_index()) << describe(seen(graph));

    // Forgotten while the tree still lists it: a link to its file finds no
    // node, as for any file outside the graph.
    graph.forget_files_under(vault.root() / "sub/C.md");
    update_from_disk("A.md");
    EXPECT_EQ(graph.get_forward_links("A"), std::vector<std::string>{"B"});
    update_from_disk("sub/C.md");
    update_from_disk("A.md");
    EXPECT_EQ(seen(graph), full_index()) << describe(seen(graph));
}

TEST(IncrementalUpdateTest, ForgettingReportsTheNamesAndKeepsLinksToThem) {
    TempFolder dir;
    dir.write("A.md", "[[B]]");
    dir.write("sub/B.md", "[[A]]");
    dir.write("sub/C.md", "");
    auto vault = Vault::open(dir.path());
    ASSERT_TRUE(vault);
    GraphTopology graph;
    graph.index_vault(*vault);
    const uint64_t before = graph.revision();
    auto names = graph.forget_files_under(vault->root() / "sub");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C"}));
    EXPECT_GT(graph.revision(), before);
    ASSERT_NE(graph.find("B"), nullptr);
    EXPECT_FALSE(graph.find("B")->on_disk);
    EXPECT_FALSE(graph.find("B")->path);
    EXPECT_EQ(graph.get_backlinks("B"), std::vector<std::string>{"A"});
    EXPECT_TRUE(graph.get_forward_links("B").empty());
    // A path that only shares a prefix of its text is not under the folder.
    EXPECT_TRUE(graph.forget_files_under(vault->root() / "A.m").empty());
}

}  // namespace
}  // namespace incremental_update_test
