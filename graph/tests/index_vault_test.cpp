/*
 * Checks what GraphTopology::index_vault builds from files on disk. Each test writes files into a
 * TempFolder, opens a Vault over them, indexes it and then asks the graph by node name for kinds,
 * paths, tags and edges. Names that are linked to but have no indexed file show up as ghost nodes,
 * so a ghost's absence is how several tests prove that a text was not scanned. The folder is
 * declared before the vault and graph, so it is destroyed after them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/vault/vault.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace index_vault_test {

using namespace ombrix::graph;
using ombrix::testing::TempFolder;
using ombrix::vault::CachedNoteEntry;
using ombrix::vault::Frontmatter;
using ombrix::vault::Vault;
using Names = std::vector<std::string>;
using EdgeList = std::vector<std::pair<std::string, std::string>>;

namespace {

// Moves the vault out of the result. EXPECT is used because an ASSERT cannot return from a
// function that yields a value, so callers must pass a folder that can be opened.
Vault open_vault(const TempFolder& dir) {
    auto vault = Vault::open(dir.path());
    EXPECT_TRUE(vault.has_value());
    return std::move(*vault);
}

// Sorted, so the comparisons do not depend on the order in which the graph holds its nodes.
Names node_names(const GraphTopology& graph) {
    Names names;
    for (const NoteNode& node : graph.all_nodes()) names.push_back(node.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Works on its own copy. Used for backlinks, whose order the tests leave open; forward links are
// compared unsorted because their order is part of the expectation.
Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// One card of each sort: a note, a text with a link, an attachment, and a group whose "file" is a
// number and must give no link.
const char* kCanvas = R"({
  "nodes": [
    {"id": "1", "type": "file", "file": "notes/Plan.md", "x": 0, "y": 0},
    {"id": "2", "type": "text", "text": "Card with [[Idea]] inside", "x": 0, "y": 0},
    {"id": "3", "type": "file", "file": "assets/photo.png"},
    {"id": "4", "type": "group", "file": 12}
  ],
  "edges": []
})";

}  // namespace

TEST(IndexVaultTest, IndexesNotesCanvasesAndDrawings) {
    TempFolder dir;
    // Five links but three edges: the path and the stem both reach Plan, and the link to Home
    // itself leaves no edge.
    dir.write("Home.md", "# Home\n[[notes/Plan]] [[Plan]] ![[Board]] [[Home]] [[Ghost|g]]\n");
    // The heading is dropped, so this reaches Home. The link inside the code fence still counts
    // and makes the ghost "In Code".
    dir.write("notes/Plan.md", "Back to [[Home#Top]]\n```\n[[In Code]]\n```\n");
    dir.write("notes/Lonely.md", "no links");
    dir.write("知识/卡片.md", "[[图谱]] and [[Home]]");
    dir.write("Board.canvas", kCanvas);
    // Only ".md" comes off the name, so the node is "Sketch.excalidraw". Its kind is drawing and
    // its text gives no links, so "Drawn" must not appear among the unresolved names below.
    dir.write("Sketch.excalidraw.md", "[[Drawn]]");
    dir.write("Sketch2.draw", "{\"elements\": [], \"text\": \"[[NotCounted]]\"}");
    dir.write("Sketch3.excalidraw", "other kind");
    dir.write("photo.png", "png");
    dir.write("table.base", "[[NotABaseLink]]");
    Vault vault = open_vault(dir);

    GraphTopology graph;
    graph.index_vault(vault);

    const NoteNode* home = graph.find("Home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->kind, "markdown");
    EXPECT_EQ(home->path, vault.root() / "Home.md");
    EXPECT_TRUE(home->on_disk);

    ASSERT_NE(graph.find("Board"), nullptr);
    EXPECT_EQ(graph.find("Board")->kind, "canvas");
    ASSERT_NE(graph.find("Sketch2"), nullptr);
    EXPECT_EQ(graph.find("Sketch2")->kind, "drawing");
    ASSERT_NE(graph.find("Sketch.excalidraw"), nullptr);
    EXPECT_EQ(graph.find("Sketch.excalidraw")->kind, "drawing");
    EXPECT_TRUE(graph.get_forward_links("Sketch.excalidraw").empty());
    EXPECT_EQ(graph.find("Sketch3"), nullptr);
    // photo.png is no node of its own; the canvas's file card makes a ghost.
    ASSERT_NE(graph.find("photo"), nullptr);
    EXPECT_FALSE(graph.find("photo")->on_disk);
    EXPECT_EQ(graph.find("table"), nullptr);

    // "[[notes/Plan]]" and "[[Plan]]" name the same note: one edge.
    EXPECT_EQ(graph.get_forward_links("Home"), (Names{"Plan", "Board", "Ghost"}));
    EXPECT_EQ(graph.get_forward_links("Plan"), (Names{"Home", "In Code"}));
    EXPECT_EQ(graph.get_forward_links("卡片"), (Names{"图谱", "Home"}));
    // The link in the card's text comes first, then the file cards, although the Plan card stands
    // before the text card in the JSON.
    EXPECT_EQ(graph.get_forward_links("Board"), (Names{"Idea", "Plan", "photo"}));
    EXPECT_TRUE(graph.get_forward_links("Sketch2").empty());
    EXPECT_EQ(sorted(graph.get_backlinks("Home")), (Names{"Plan", "卡片"}));
    EXPECT_EQ(sorted(graph.get_backlinks("Plan")), (Names{"Board", "Home"}));

    Names orphans;
    // Not sorted here, so the order checked is the graph's own: byte order, with "." before "2". A
    // note counts as an orphan when it has links in neither direction.
    for (const auto& [name, path] : graph.orphan_notes()) orphans.push_back(name);
    EXPECT_EQ(orphans, (Names{"Lonely", "Sketch.excalidraw", "Sketch2"}));

    Names unresolved;
    for (const auto& [name, from] : graph.unresolved_links()) unresolved.push_back(name);
    EXPECT_EQ(unresolved, (Names{"Ghost", "Idea", "In Code", "photo", "图谱"}));
}

// A folder named "private" in any letter case and at any depth hides all below it. The whole
// folder name must match: "privately", "My Private" and the file private.md stay.
TEST(IndexVaultTest, SensitiveFoldersAreSkipped) {
    TempFolder dir;
    dir.write("Private/secret.md", "[[Leak]]");
    dir.write("a/PRIVATE/deep/secret2.md", "x");
    dir.write("private.md", "kept");
    dir.write("privately/kept2.md", "kept");
    dir.write("private/x.canvas", "{}");
    dir.write("My Private/kept3.md", "kept");
    Vault vault = open_vault(dir);
    GraphTopology graph;
    graph.index_vault(vault);
    // "Leak" is missing too, so the hidden note's links were not taken either.
    EXPECT_EQ(node_names(graph), (Names{"kept2", "kept3", "private"}));
}

// A note that is a link out of the vault is shown in the tree but never
// read: it is no node and gives no links; one that stays inside is indexed.
TEST(IndexVaultTest, NoteLinksLeadingOutAreNotIndexed) {
    // The vault is a subfolder here, so that links can lead out of it and still end inside the
    // temporary folder.
    TempFolder base;
    base.write("outside/cfg.md", "[[Leak]]");
    base.write("outside/board.canvas", kCanvas);
    base.write("vault/Home.md", "home");
    const auto root = base.path() / "vault";
    // A relative target is resolved from the link's own folder, so this one leads to
    // outside/cfg.md under the base. The next link leaves by an absolute path.
    std::filesystem::create_symlink("../outside/cfg.md", root / "cfg.md");
    std::filesystem::create_symlink(base.path() / "outside/board.canvas", root / "board.canvas");
    std::filesystem::create_symlink("Home.md", root / "alias.md");
    auto vault = Vault::open(root);
    ASSERT_TRUE(vault.has_value());
    GraphTopology graph;
    graph.index_vault(*vault);
    // The alias has a node of its own beside Home. Neither "Leak" nor a name from the canvas
    // appears, so the outside files were not read.
    EXPECT_EQ(node_names(graph), (Names{"Home", "alias"}));
}

TEST(IndexVaultTest, EncryptedAndUnreadableNotesAreNodesWithoutLinks) {
    TempFolder dir;
    std::string payload = "VTGE";
    // The length is given because the bytes are not text: 4 bytes, 10 for the bracketed name and 1
    // at the end make 15. The link is readable among them, so a scan would show up as a node
    // "Hidden".
    payload += std::string("\x01\xff\xfe\x80[[Hidden]]\xc3", 15);
    dir.write("Secret.md", payload);
    dir.write("Open.md", "[[Secret]]");
    Vault vault = open_vault(dir);
    GraphTopology graph;
    graph.index_vault(vault);
    const NoteNode* secret = graph.find("Secret");
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret->kind, "markdown");
    EXPECT_EQ(secret->path, vault.root() / "Secret.md");
    EXPECT_TRUE(secret->tags.empty());
    EXPECT_TRUE(graph.get_forward_links("Secret").empty());
    EXPECT_EQ(graph.find("Hidden"), nullptr);
    // A note without readable text can still be the target of links.
    EXPECT_EQ(graph.get_backlinks("Secret"), (Names{"Open"}));
}

TEST(IndexVaultTest, BrokenCanvasKeepsOnlyItsRawLinks) {
    TempFolder dir;
    // The closing brace is missing, so the JSON does not parse and the card for Lost.md is lost,
    // while the link in the raw text is still found.
    dir.write("Bad.canvas", R"({"nodes": [{"file": "Lost.md"}], "text": "[[Raw]]" )");
    // A repeated key spoils the whole object: neither A nor B is linked.
    dir.write("Dup.canvas", R"({"nodes": [{"file": "A.md", "file": "B.md"}]})");
    // "nodes" is an object instead of an array, so it yields no cards; the bracketed link
    // elsewhere still counts.
    dir.write("Odd.canvas", R"({"nodes": {"file": "C.md"}, "x": "[[Inside]]"})");
    // Six bytes of text and two that are not valid UTF-8. Unlike the broken JSON above, this keeps
    // the node but gives up even the raw link.
    dir.write("Bytes.canvas", std::string("[[X]] \xff\xfe", 8));
    Vault vault = open_vault(dir);
    GraphTopology graph;
    graph.index_vault(vault);
    EXPECT_EQ(graph.get_forward_links("Bad"), Names{"Raw"});
    EXPECT_TRUE(graph.get_forward_links("Dup").empty());
    EXPECT_EQ(graph.get_forward_links("Odd"), Names{"Inside"});
    ASSERT_NE(graph.find("Bytes"), nullptr);
    EXPECT_TRUE(graph.get_forward_links("Bytes").empty());
}

// Files that share a stem each have a node: the one a link by that name
// opens is named by the stem, the others by the shortest link that opens
// them, so a link by path reaches the right one.
TEST(IndexVaultTest, SameStemFilesHaveANodeEach) {
    TempFolder dir;
    // Each file links to a different name, so the forward links show whose text ended up on which
    // node.
    dir.write("sub/Topic.md", "[[FromSub]]");
    dir.write("Topic.canvas", R"({"nodes": [{"file": "FromCanvas.md"}]})");
    dir.write("Topic.md", "[[FromRoot]]");
    // Four links, three edges: "SUB/topic" differs from "sub/Topic" only in letter case and
    // reaches the same note.
    dir.write("Links.md", "[[Topic]] [[sub/Topic]] [[Topic.canvas]] [[SUB/topic]]");
    Vault vault = open_vault(dir);
    GraphTopology graph;
    graph.index_vault(vault);
    const NoteNode* topic = graph.find("Topic");
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->path, vault.root() / "Topic.md");
    EXPECT_EQ(topic->kind, "markdown");
    ASSERT_NE(graph.find("sub/Topic"), nullptr);
    EXPECT_EQ(graph.find("sub/Topic")->path, vault.root() / "sub/Topic.md");
    ASSERT_NE(graph.find("Topic.canvas"), nullptr);
    EXPECT_EQ(graph.find("Topic.canvas")->kind, "canvas");
    EXPECT_EQ(graph.get_forward_links("Topic"), Names{"FromRoot"});
    EXPECT_EQ(graph.get_forward_links("sub/Topic"), Names{"FromSub"});
    EXPECT_EQ(graph.get_forward_links("Topic.canvas"), Names{"FromCanvas"});
    EXPECT_EQ(graph.get_forward_links("Links"), (Names{"Topic", "sub/Topic", "Topic.canvas"}));
    // The second argument comes back only for a path without a node.
    EXPECT_EQ(graph.name_of(vault.root() / "sub/Topic.md", "x"), "sub/Topic");
    EXPECT_EQ(graph.name_of(vault.root() / "Nowhere.md", "fallback"), "fallback");
}

TEST(IndexVaultTest, TagsComeFromTheCachedFrontMatterWhichIsNeverScanned) {
    TempFolder dir;
    std::string header = "---\nsee: \"[[InHeader]]\"\n---\n";
    std::string text = header + "Body [[InBody]]\n";
    fs::path path = dir.write("Tagged.md", text);
    Vault vault = open_vault(dir);
    auto frontmatter = std::make_shared<Frontmatter>();
    // These tags stand nowhere in the file's text, so they can reach the node only through the
    // cached entry.
    frontmatter->tags = {"alpha", "知识"};
    // Must be stored before indexing. The last argument is the length of the header, 28 bytes
    // here, and the link search starts after it.
    vault.store_cached(path, CachedNoteEntry(std::make_shared<const std::string>(text), frontmatter,
                                             header.size()));
    GraphTopology graph;
    graph.index_vault(vault);
    ASSERT_NE(graph.find("Tagged"), nullptr);
    EXPECT_EQ(graph.find("Tagged")->tags, (Names{"alpha", "知识"}));
    EXPECT_EQ(graph.get_forward_links("Tagged"), Names{"InBody"});
    EXPECT_EQ(graph.find("InHeader"), nullptr);
}

TEST(IndexVaultTest, ReindexStartsOverFromEmpty) {
    TempFolder dir;
    dir.write("A.md", "[[B]]");
    dir.write("B.md", "[[Gone]]");
    Vault vault = open_vault(dir);
    GraphTopology graph;
    graph.index_vault(vault);
    // Takes away the last link to "Gone", yet the ghost stays in the graph; only the full index
    // below removes it.
    graph.update_markdown_note("B", vault.root() / "B.md", {}, "nothing");
    EXPECT_NE(graph.find("Gone"), nullptr);

    ASSERT_TRUE(vault.write_note("B.md", "[[A]]").has_value());
    graph.index_vault(vault);
    EXPECT_EQ(graph.find("Gone"), nullptr);
    // Numbering starts again at 0: A and B take 0 and 1, and no number is held for the former
    // ghost.
    EXPECT_EQ(graph.next_id(), 2u);
    EXPECT_EQ(graph.id_of("A"), 0u);
    EXPECT_EQ(graph.all_edges(), (EdgeList{{"A", "B"}, {"B", "A"}}));
}

// Nothing is cached beforehand here, so the tags must be read from the file's own header.
TEST(IndexVaultTest, NoteHeaderGivesTagsAndNoLinks) {
    TempFolder dir;
    dir.write("Daily.md",
              "---\ntitle: \"[[NotALink]]\"\ntags:\n  - journal\n  - 日记\n---\nToday [[Plan]]\n");
    Vault vault = open_vault(dir);
    GraphTopology graph;
    graph.index_vault(vault);
    ASSERT_NE(graph.find("Daily"), nullptr);
    EXPECT_EQ(graph.find("Daily")->tags, (Names{"journal", "日记"}));
    EXPECT_EQ(graph.get_forward_links("Daily"), Names{"Plan"});
    EXPECT_EQ(graph.find("NotALink"), nullptr);
}
}  // namespace index_vault_test
