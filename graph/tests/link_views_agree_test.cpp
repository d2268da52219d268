// Every view that follows or counts links answers from the same rule: the
// graph (its edges, the status bar's counts, the statistics' unresolved
// links) and the backlink lines of the Links tab agree for every form a
// link can take.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/graph/graph_topology.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/vault.hpp"

namespace link_views_agree_test {

using namespace ombrix::graph;
using ombrix::testing::TempFolder;
using ombrix::vault::Vault;

namespace {

struct Row {
    const char* link;                 // the link as written
    std::optional<const char*> file;  // the file it names, none: missing
};

const Row kRows[] = {
    {"[[Welcome]]", "Welcome.md"},
    {"[[Daily/2026-12-16]]", "Daily/2026-12-16.md"},
    {"[[Daily/2026-12-16.md|today]]", "Daily/2026-12-16.md"},
    {"[[b]]", "b.md"},
    {"[[sub/b#Part]]", "sub/b.md"},
    {"[[c]]", "x/c.md"},
    {"[[y/c]]", "y/c.md"},
    {"![[files/manual.pdf]]", "files/manual.pdf"},
    {"[[welcome]]", "Welcome.md"},
    {"[[Nowhere]]", std::nullopt},
};

const char* kFiles[] = {"Welcome.md", "Daily/2026-12-16.md", "b.md", "sub/b.md", "x/c.md",
                        "y/c.md",     "files/manual.pdf"};

bool is_note(const std::string& file) {
    return file.ends_with(".md");
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST(LinkViewsAgree, EveryViewNamesTheSameFileForEveryLinkForm) {
    TempFolder dir;
    for (const char* file : kFiles) dir.write(file, "target\n");
    for (size_t i = 0; i < std::size(kRows); ++i) {
        dir.write(fmt::format("s{}.md", i), fmt::format("see {}\n", kRows[i].link));
    }
    auto opened = Vault::open(dir.path());
    ASSERT_TRUE(opened.has_value());
    Vault& vault = *opened;
    GraphTopology graph;
    graph.index_vault(vault);

    std::vector<std::string> unresolved;
    for (const auto& [name, from] : graph.unresolved_links()) unresolved.push_back(name);

    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.link);
        const std::string source = fmt::format("s{}", i);
        const auto source_path = vault.root() / fmt::format("s{}.md", i);
        ASSERT_EQ(graph.name_of(source_path, ""), source);
        const std::vector<std::string> forward = graph.get_forward_links(source);

        // Each file of the vault: the row links to it in every view, or in
        // none.
        for (const std::string file : kFiles) {
            const bool named = row.file && file == *row.file;
            const auto path = vault.root() / file;
            // Backlinks panel: the row's line is among the file's lines.
            const auto lines = ombrix::vault::find_backlink_mentions(vault, path);
            const bool in_lines = std::any_of(lines.begin(), lines.end(),
                                              [&](const auto& l) { return l.path == source_path; });
            EXPECT_EQ(in_lines, named) << file;
            if (!is_note(file)) continue;  // attachments are no graph nodes
            // Graph and status bar: the file's node counts the row's note.
            const std::string node(graph.name_of(path, ""));
            ASSERT_FALSE(node.empty()) << file;
            EXPECT_EQ(contains(graph.get_backlinks(node), source), named) << file;
            EXPECT_EQ(contains(forward, node), named) << file;
        }
        if (!row.file) {
            // A missing note: one ghost, listed as unresolved by its text.
            EXPECT_EQ(forward, std::vector<std::string>{"Nowhere"});
            EXPECT_TRUE(contains(unresolved, "Nowhere"));
        } else if (!is_note(*row.file)) {
            // An attachment: no edge, no ghost.
            EXPECT_TRUE(forward.empty());
        } else {
            EXPECT_EQ(forward.size(), 1u);
            EXPECT_EQ(graph.forward_link_count(source), 1u);
        }
    }
    // Only the missing note is unresolved: no ghost beside a real note.
    EXPECT_EQ(unresolved, std::vector<std::string>{"Nowhere"});
    // The status bar's counts for the shared names.
    EXPECT_EQ(graph.backlink_count(graph.name_of(vault.root() / "b.md", "")), 1u);
    EXPECT_EQ(graph.backlink_count(graph.name_of(vault.root() / "sub/b.md", "")), 1u);
    EXPECT_EQ(graph.backlink_count(graph.name_of(vault.root() / "Welcome.md", "")), 2u);
    EXPECT_EQ(graph.backlink_count(graph.name_of(vault.root() / "Daily/2026-12-16.md", "")), 2u);
}
}  // namespace link_views_agree_test
