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

// The changes as the vault reports them, from paths relative to its root;
// the notes changed leave the cache, as the vault's polling drops them.
FileChanges report(Vault& vault, const std::vector<std::string>& created,
                   const std::vector<std::string>& modified = {},
                   const std::vector<std::string>& removed = {}) {
    FileChanges changes;
    for (const auto& rel : created) changes.created.push_back(vault.root() / rel);
    for (const auto& rel : modified) {
        changes.modified.push_back(vault.root() / rel);
        vault.drop_cached(vault.root() / rel);
    }
    for (const auto& rel : removed) changes.removed.push_back(vault.root() / rel);
    return changes;
}

Seen full_index(Vault& vault) {
    GraphTopology full;
    full.index_vault(vault);
    return seen(full);
}

struct Step {
    const char* what;
    // Changes the files; the tree is scanned again after it.
    std::function<void(TempFolder&)> change;
    std::vector<std::string> created;
    std::vector<std::string> modified;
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
         {},
         {}},
        {"an edit changes links and tags",
         [](TempFolder& d) { d.write("notes/Plan.md", "---\ntags: [p]\n---\n[[Lonely|alone]]\n"); },
         {},
         {"notes/Plan.md"},
         {}},
        {"a canvas changes its cards",
         [](TempFolder& d) {
             d.write("Board.canvas", R"({"nodes":[{"id":"1","type":"text","text":"[[Idea]]"}]})");
         },
         {},
         {"Board.canvas"},
         {}},
        {"a linked note removed becomes a ghost",
         [](TempFolder& d) { fs::remove(d.path() / "notes/Lonely.md"); },
         {},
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
         {},
         {}},
        {"a folder removed takes its files along",
         [](TempFolder& d) { fs::remove_all(d.path() / "more"); },
         {},
         {},
         {"more"}},
        {"a rename is a removal and a creation",
         [](TempFolder& d) { fs::rename(d.path() / "Idea.md", d.path() / "notes/Idea 2.md"); },
         {"notes/Idea 2.md"},
         {},
         {"Idea.md"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(dir);
        vault.refresh_tree();
        graph.update_files(vault, report(vault, step.created, step.modified, step.removed));
        const Seen full = full_index(vault);
        EXPECT_EQ(seen(graph), full) << "incremental:\n"
                                     << describe(seen(graph)) << "full:\n"
                                     << describe(full);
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
    auto update_from_disk = [&](const char* rel) {
        graph.update_files(vault, report(vault, {}, {rel}));
    };

    // The tree changes and is taken in before the new note is registered.
    dir.write("sub/C.md", "[[A]]");
    vault.refresh_tree();
    update_from_disk("A.md");
    graph.update_markdown_note("C", vault.root() / "sub/C.md", {}, "[[A]]");
    dir.write("A.md", "[[B]] [[sub/C]]");
    update_from_disk("A.md");
    EXPECT_EQ(seen(graph), full_index(vault)) << describe(seen(graph));

    dir.write("A.md", "[[sub/C]] [[B|bee]]");
    update_from_disk("A.md");
    EXPECT_EQ(seen(graph), full_index(vault)) << describe(seen(graph));

    // Forgotten while the tree still lists it: a link to its file finds no
    // node, as for any file outside the graph.
    graph.update_files(vault, report(vault, {}, {}, {"sub/C.md"}));
    EXPECT_EQ(graph.get_forward_links("A"), std::vector<std::string>{"B"});
    update_from_disk("A.md");
    EXPECT_EQ(graph.get_forward_links("A"), std::vector<std::string>{"B"});
    update_from_disk("sub/C.md");
    EXPECT_EQ(seen(graph), full_index(vault)) << describe(seen(graph));
}

TEST(IncrementalUpdateTest, ARemovedFolderLeavesGhostsForWhatStillLinksThere) {
    TempFolder dir;
    dir.write("A.md", "[[B]]");
    dir.write("sub/B.md", "[[A]]");
    dir.write("sub/C.md", "");
    auto opened = Vault::open(dir.path());
    ASSERT_TRUE(opened);
    Vault vault = std::move(*opened);
    GraphTopology graph;
    graph.index_vault(vault);
    const uint64_t before = graph.revision();
    fs::remove_all(dir.path() / "sub");
    vault.refresh_tree();
    graph.update_files(vault, report(vault, {}, {}, {"sub"}));
    EXPECT_GT(graph.revision(), before);
    ASSERT_NE(graph.find("B"), nullptr);
    EXPECT_FALSE(graph.find("B")->on_disk);
    EXPECT_FALSE(graph.find("B")->path);
    EXPECT_EQ(graph.get_backlinks("B"), std::vector<std::string>{"A"});
    EXPECT_TRUE(graph.get_forward_links("B").empty());
    ASSERT_NE(graph.find("C"), nullptr);
    EXPECT_FALSE(graph.find("C")->on_disk);
    // A path that only shares a prefix of its text is not under the folder.
    graph.update_files(vault, report(vault, {}, {}, {"A.m"}));
    ASSERT_NE(graph.find("A"), nullptr);
    EXPECT_TRUE(graph.find("A")->on_disk);
    EXPECT_EQ(seen(graph), full_index(vault)) << describe(seen(graph));
}

// ---- renames, moves and link rewrites ----

// A vault's files and how the window changes them: through the vault's own
// operations (its link resolver follows the moved files) or behind its back
// (the tree is scanned again), each reported as the window reports it.
struct Change {
    const char* what;
    std::function<FileChanges(Vault&)> run;
};

Change rename(const char* what, std::string rel, std::string name) {
    return {what, [rel, name](Vault& v) {
                auto to = v.rename_entry(v.root() / rel, name);
                EXPECT_TRUE(to) << rel;
                FileChanges changes;
                changes.moved.emplace_back(v.root() / rel, to ? *to : fs::path());
                return changes;
            }};
}

Change move(const char* what, std::string rel, std::string folder) {
    return {what, [rel, folder](Vault& v) {
                auto to =
                    v.move_entry(v.root() / rel, folder.empty() ? v.root() : v.root() / folder);
                EXPECT_TRUE(to) << rel;
                FileChanges changes;
                changes.moved.emplace_back(v.root() / rel, to ? *to : fs::path());
                return changes;
            }};
}

// Notes written again by the rename's link rewrite.
Change rewrite(const char* what, std::vector<std::pair<std::string, std::string>> notes) {
    return {what, [notes](Vault& v) {
                std::vector<std::string> modified;
                for (const auto& [rel, text] : notes) {
                    EXPECT_TRUE(v.write_note(v.root() / rel, text)) << rel;
                    modified.push_back(rel);
                }
                return report(v, {}, modified);
            }};
}

// A rename by another program: the watcher reports a removal and a creation.
Change rename_outside(const char* what, std::string rel, std::string to) {
    return {what, [rel, to](Vault& v) {
                fs::rename(v.root() / rel, v.root() / to);
                v.refresh_tree();
                return report(v, {to}, {}, {rel});
            }};
}

struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<Change> changes;
};

TEST(IncrementalUpdateTest, RenamesMovesAndRewritesMatchAFullIndex) {
    const std::string home = "[[Plan]] [[plan|p]] [[notes/Plan]] ![[Plan.md]] [[Other]]";
    const std::vector<Case> cases = {
        {"a linked note renamed, its links not rewritten yet",
         {{"Home.md", home}, {"notes/Plan.md", "---\ntags: [t]\n---\n[[Home]]"}},
         {rename("rename", "notes/Plan.md", "Goal.md")}},
        {"a linked note renamed, then its linking notes rewritten",
         {{"Home.md", home},
          {"notes/Plan.md", "[[Home]] [[Plan]]"},
          {"Board.canvas", R"({"nodes":[{"id":"1","type":"file","file":"notes/Plan.md"}]})"}},
         {rename("rename", "notes/Plan.md", "Goal.md"),
          rewrite("rewrite",
                  {{"Home.md", "[[Goal]] [[Goal|p]] [[notes/Goal]] ![[Goal.md]] [[Other]]"},
                   {"notes/Goal.md", "[[Home]] [[Goal]]"}}),
          rewrite("the canvas rewritten",
                  {{"Board.canvas",
                    R"({"nodes":[{"id":"1","type":"file","file":"notes/Goal.md"}]})"}})}},
        {"a rename onto a name another file bears: the name passes to it",
         {{"Home.md", home}, {"b/Plan.md", "[[Home]]"}, {"a/Other.md", "[[b/Plan]]"}},
         {rename("a/Other takes the name Plan first", "a/Other.md", "Plan.md"),
          rename("and gives it back", "a/Plan.md", "Else.md")}},
        {"a rename into another letter case of a linked name",
         {{"Home.md", home}, {"Idea.md", "[[Home]]"}},
         {rename("Idea becomes PLAN", "Idea.md", "PLAN.md")}},
        {"a folder renamed",
         {{"Home.md", home + " [[Deep]] [[notes/sub/Deep]]"},
          {"notes/Plan.md", "[[Deep]]"},
          {"notes/sub/Deep.md", "[[notes/Plan]]"},
          {"notes/sub/Map.canvas", R"({"nodes":[]})"},
          {"notes/sub/pic.png", "png"}},
         {rename("rename", "notes", "ideas")}},
        {"a folder moved into another, then into a private one and out again",
         {{"Home.md", home}, {"notes/Plan.md", "[[Home]]"}, {"Archive/Old.md", "[[Plan]]"}},
         {move("into Archive", "notes", "Archive"),
          move("into a private folder", "Archive/notes", "private"),
          move("out again", "private/notes", "")}},
        {"a file with a name shared by another moves between folders",
         {{"Home.md", home}, {"x/Plan.md", "[[Home]]"}, {"y/Plan.md", "[[x/Plan]]"}},
         {move("the first one moves after the other", "x/Plan.md", "z"),
          move("and back", "z/Plan.md", "x")}},
        {"a rename by another program",
         {{"Home.md", home}, {"notes/Plan.md", "[[Home]]"}, {"Plan.canvas", R"({"nodes":[]})"}},
         {rename_outside("the note goes", "notes/Plan.md", "notes/Goal.md"),
          rename_outside("the canvas goes", "Plan.canvas", "Goal.canvas")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        for (const auto& [rel, text] : c.files) dir.write(rel, text);
        auto opened = Vault::open(dir.path());
        ASSERT_TRUE(opened);
        Vault vault = std::move(*opened);
        GraphTopology graph;
        graph.index_vault(vault);
        for (const Change& change : c.changes) {
            SCOPED_TRACE(change.what);
            graph.update_files(vault, change.run(vault));
            const Seen full = full_index(vault);
            EXPECT_EQ(seen(graph), full) << "incremental:\n"
                                         << describe(seen(graph)) << "full:\n"
                                         << describe(full);
        }
    }
}

}  // namespace
}  // namespace incremental_update_test
