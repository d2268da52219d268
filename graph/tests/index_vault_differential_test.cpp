// The indexer resolves links straight from the note texts; these tests check
// it against the plain route (WikiLink::extract_all, then update_note_links
// one note at a time) on a generated vault.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/vault.hpp"

namespace index_vault_differential_test {

using namespace ombrix::graph;
using ombrix::testing::TempFolder;
using ombrix::vault::FileTreeNode;
using ombrix::vault::LinkResolver;
using ombrix::vault::NodeType;
using ombrix::vault::Vault;

namespace {

// Link spellings that exercise every part of the scan: headings, aliases,
// embeds, white space, empty targets, nesting and self-links.
std::string random_link(std::mt19937& rng, const std::string& self, int note_count) {
    // Takes the remainder of a raw draw, so n must be above zero and the result lies in 0 to n -
    // 1.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string target = fmt::format("N{}", pick(note_count + 8));  // some are ghosts
    // Cases 0 to 11 come up about once in 14 draws each, while 12 and 13 both fall to the default,
    // so the plain link is twice as likely as any other spelling.
    switch (pick(14)) {
        case 0:
            return fmt::format("[[{}|alias {}]]", target, pick(3));
        case 1:
            return fmt::format("![[{}]]", target);
        case 2:
            return fmt::format("[[ {} # Part {} | a very long alias text {} ]]", target, pick(5),
                               pick(4));
        case 3:
            return fmt::format("[[{}]]", self);
        case 4:
            return fmt::format("[[{}#]]", target);
        case 5:
            return "[[ |nothing]]";
        case 6:
            return fmt::format("[[{}|]]", target);
        case 7:
            return fmt::format("[[dir/{}]]", target);
        case 8:
            // Pads the target with an ideographic space and a no-break space, which take several
            // bytes each in UTF-8, unlike the ASCII spaces used above.
            return fmt::format("[[\u3000{}\u00a0]]", target);
        case 9:
            // A second opening inside a link that has not been closed yet, with one closing for
            // both.
            return fmt::format("[[{} [[{}]]", target, self);
        case 10:
            return fmt::format("!![[{}|x|y]]", target);
        case 11:
            return "[[图谱 · 知识]]";
        default:
            return fmt::format("[[{}]]", target);
    }
}

// The node pointer refers into the vault's tree, so a collected file must not be used after that
// tree is rebuilt.
struct CollectedFile {
    std::string name;
    const FileTreeNode* node;
};

// The graph files in tree order (the generated vault has no folders that
// the indexer skips).
void collect(const FileTreeNode& node, std::vector<CollectedFile>& out) {
    if (node.node_type == NodeType::Markdown || node.node_type == NodeType::Canvas ||
        node.node_type == NodeType::Drawing) {
        // The stem is only a provisional name, since files in different folders can share it;
        // reference_index replaces it with the shortest link target.
        out.push_back({*ombrix::core::file_stem(node.path), &node});
    }
    for (const FileTreeNode& child : node.children) collect(child, out);
}

// Links as the index sees them: a target that names a graph file becomes
// that file's node name, one that names another file is dropped.
std::vector<WikiLink> resolved(const LinkResolver& resolver, std::vector<WikiLink> links) {
    std::vector<WikiLink> out;
    for (WikiLink& link : links) {
        // A target that resolves to no file is passed on as written, and becomes a ghost when the
        // links are applied.
        if (auto file = resolver.resolve(link.target)) {
            const NodeType type = resolver.type(*file);
            if (type != NodeType::Markdown && type != NodeType::Canvas &&
                type != NodeType::Drawing) {
                continue;
            }
            // Different spellings that reach the same file end up with one target here, so they
            // later share one edge. Alias, heading and embed flag stay as they were.
            link.target = resolver.shortest_target(*file);
        }
        out.push_back(std::move(link));
    }
    return out;
}

// The whole index built the plain way: nodes named by their shortest link
// target, links resolved one by one.
GraphTopology reference_index(Vault& vault) {
    // All files are registered before any link is applied, so files get the lowest ids in tree
    // order and ghosts come after them. Applying links earlier would give ghosts ids in between
    // and change the order that expect_same_topology compares.
    std::vector<CollectedFile> files;
    collect(vault.tree(), files);
    const auto resolver = vault.link_resolver();
    for (CollectedFile& file : files) {
        file.name = resolver->shortest_target(*resolver->file_at(file.node->path));
    }
    GraphTopology graph;
    std::vector<std::pair<std::string, std::string>> bodies;
    for (const CollectedFile& file : files) {
        if (file.node->node_type == NodeType::Markdown) {
            auto entry = vault.read_cached_note(file.node->path);
            std::vector<std::string> tags;
            // A note that cannot be read is still registered, but without tags or links.
            if (entry) {
                tags = entry->frontmatter().tags;
                bodies.emplace_back(file.name, std::string(entry->body()));
            }
            graph.register_disk_note_with_type(file.name, file.node->path, tags, "markdown");
        } else {
            graph.register_disk_note_with_type(
                file.name, file.node->path, {},
                file.node->node_type == NodeType::Canvas ? "canvas" : "drawing");
        }
    }
    for (const auto& [name, body] : bodies) {
        graph.update_note_links(name, resolved(*resolver, WikiLink::extract_all(body)));
    }
    // Canvases come after all the Markdown notes, which fixes the order of their edges and new
    // ghosts. Their JSON is scanned as plain text, so links inside cards are found without parsing
    // it. Drawings get no links at all.
    for (const CollectedFile& file : files) {
        if (file.node->node_type != NodeType::Canvas) continue;
        auto text = ombrix::core::read_file_utf8(file.node->path);
        if (text) {
            graph.update_note_links(file.name, resolved(*resolver, WikiLink::extract_all(*text)));
        }
    }
    return graph;
}

void expect_same_topology(const GraphTopology& got, const GraphTopology& want) {
    EXPECT_EQ(got.next_id(), want.next_id());
    // Stops this helper at the first difference in nodes, and the next check does the same for
    // edges, so that the loops below run only over lists known to be equal.
    ASSERT_EQ(got.all_nodes(), want.all_nodes());
    const auto edges = want.all_edges();
    ASSERT_EQ(got.all_edges(), edges);
    for (const auto& [source, target] : edges) {
        const NoteEdge* a = got.edge(source, target);
        const NoteEdge* b = want.edge(source, target);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(*a, *b) << source << " -> " << target;
    }
    for (const NoteNode& node : want.all_nodes()) {
        EXPECT_EQ(got.get_backlinks(node.name), want.get_backlinks(node.name)) << node.name;
        EXPECT_EQ(got.get_forward_links(node.name), want.get_forward_links(node.name)) << node.name;
    }
    EXPECT_EQ(got.orphan_notes(), want.orphan_notes());
    EXPECT_EQ(got.unresolved_links(), want.unresolved_links());
}

// Notes spread over folders, some sharing a stem, with tags, self-links,
// repeated targets with changing aliases, links in the front matter (not
// scanned), unclosed links, canvases with wiki-links in their text and a
// drawing.
void write_vault(const TempFolder& dir, unsigned seed, int note_count) {
    std::mt19937 rng(seed);
    for (int i = 0; i < note_count; ++i) {
        // With 120 notes the names repeat after 115, so note 115 is N0 again, in f3/g1 where the
        // first N0 is in f0/g0. The count must be above 5 for the remainder to work.
        const std::string name = fmt::format("N{}", i % (note_count - 5));  // a few shared stems
        std::string text;
        if (i % 3 == 0)
            text += fmt::format("---\ntags:\n  - t{}\nrelated: \"[[N0]]\"\n---\n", i % 4);
        text += fmt::format("# {}\n", name);
        const int links = static_cast<int>(rng() % 25);
        for (int k = 0; k < links; ++k) {
            text += random_link(rng, name, note_count);
            text += (k % 4 == 3) ? "\n" : " text ";
        }
        // Left open at the very end, so the scan runs out of text while looking for the closing
        // brackets.
        if (i % 7 == 0) text += "[[unclosed";
        dir.write(fmt::format("f{}/g{}/{}.md", i % 4, i % 3, name), text);
    }
    for (int c = 0; c < 3; ++c) {
        std::string card;
        // The card text goes into the JSON string unescaped, which works because no spelling from
        // random_link contains a quote, a backslash or a line break.
        for (int k = 0; k < 5; ++k) card += random_link(rng, fmt::format("C{}", c), note_count);
        dir.write(
            fmt::format("boards/C{}.canvas", c),
            fmt::format(R"({{"nodes": [{{"id": "1", "type": "text", "text": "{}"}}]}})", card));
    }
    // The link in the drawing must not turn into an edge, as the reference registers drawings
    // without reading their text.
    dir.write("Sketch.excalidraw.md", "[[N1]]");
}

}  // namespace

TEST(IndexVaultDifferentialTest, SameTopologyAsLinkListsAppliedOneByOne) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TempFolder dir;
        write_vault(dir, seed, 120);
        auto vault = Vault::open(dir.path());
        ASSERT_TRUE(vault.has_value());

        GraphTopology indexed;
        indexed.index_vault(*vault);
        GraphTopology reference = reference_index(*vault);
        // Makes sure the vault produced a graph of real size, since two nearly empty graphs would
        // agree without proving much.
        ASSERT_GT(indexed.edge_count(), 500u);
        expect_same_topology(indexed, reference);

        // A second index over a used graph starts again from scratch.
        indexed.index_vault(*vault);
        expect_same_topology(indexed, reference);
    }
}

TEST(IndexVaultDifferentialTest, UpdateMarkdownNoteMatchesExtractedLinks) {
    std::mt19937 rng(7);
    GraphTopology updated;
    GraphTopology reference;
    for (int round = 0; round < 400; ++round) {
        // With 400 rounds over 40 names, notes are updated about ten times each, so replacing old
        // links is tested as much as adding first ones. Targets run up to N47, so N40 to N47 are
        // never registered and can only be ghosts.
        const std::string name = fmt::format("N{}", rng() % 40);
        std::string text;
        const int links = static_cast<int>(rng() % 12);
        for (int k = 0; k < links; ++k) text += random_link(rng, name, 40) + " ";
        const fs::path path = fs::path("/vault") / (name + ".md");
        std::vector<std::string> tags{fmt::format("t{}", round % 3)};

        updated.update_markdown_note(name, path, tags, text);
        // Registering first gives the note its id before its targets get theirs, the order the ids
        // of the other graph must match.
        reference.register_disk_note_with_type(name, path, tags, "markdown");
        reference.update_note_links(name, WikiLink::extract_all(text));
    }
    expect_same_topology(updated, reference);
}

TEST(IndexVaultDifferentialTest, UpdateMarkdownNoteAcceptsItsOwnNodeName) {
    // The name may view a node's own name, which moves as nodes are added.
    GraphTopology graph;
    graph.update_markdown_note("a", "/v/a.md", {}, "[[b]]");
    for (int i = 0; i < 50; ++i) {
        // Fetched anew in each round, because the update before it may have moved the nodes and
        // left the old reference dangling.
        const std::string& own = graph.all_nodes()[0].name;
        graph.update_markdown_note(own, "/v/a.md", {}, fmt::format("[[x{}]] [[a]] [[b]]", i));
    }
    // Only the links of the last round remain, in text order, and the link from the note to itself
    // is dropped.
    EXPECT_EQ(graph.get_forward_links("a"), (std::vector<std::string>{"x49", "b"}));
    // The notes a and b plus the ghosts x0 to x49, which stay as nodes after their links are gone.
    EXPECT_EQ(graph.node_count(), 52u);
}

TEST(WikiLinkScannerTest, ViewsPointIntoTheTextAndMatchExtractAll) {
    const std::string text = "x ![[ A # h | al ]] [[]] [[B]] [[C|]] [[D";
    std::vector<WikiLink> owned;
    WikiLinkScanner scanner(text);
    while (auto link = scanner.next()) {
        // The scanner hands out views and not copies, so the text must outlive the links; to_owned
        // makes the copies that are kept for the comparison.
        EXPECT_GE(link->raw.data(), text.data());
        EXPECT_LE(link->raw.data() + link->raw.size(), text.data() + text.size());
        EXPECT_GE(link->target.data(), link->raw.data());
        owned.push_back(link->to_owned());
    }
    EXPECT_EQ(owned, WikiLink::extract_all(text));
    // A, B and C: the empty link and the unclosed one at the end yield nothing, while the empty
    // alias of C does not stop it from counting.
    ASSERT_EQ(owned.size(), 3u);
    // The raw view keeps the embed mark and the inner spaces, while heading and alias come out
    // trimmed.
    EXPECT_EQ(owned[0].raw, "![[ A # h | al ]]");
    EXPECT_EQ(owned[0].heading, "h");
    EXPECT_EQ(owned[0].alias, "al");
    // A scanner that has reached the end keeps reporting no link when asked again.
    EXPECT_FALSE(scanner.next().has_value());
}
}  // namespace index_vault_differential_test
