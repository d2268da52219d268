#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace ombrix::vault::link_resolver_test {
namespace {

using testing::open_vault;
using testing::TempFolder;

// A vault with every way two files can compete for one link.
void write_fixture(const TempFolder& dir) {
    for (const char* path : {"Welcome.md", "Daily/2026-12-16.md", "b.md", "sub/b.md", "x/c.md",
                             "y/c.md", "notes/deep/d.md", "files/manual.pdf", "Mixed Case.md",
                             "mixed case.md", "Board.canvas", "Über.md", "Note.md.md"}) {
        dir.write(path, std::string(path).ends_with(".canvas") ? "{}" : "x");
    }
}

TEST(LinkResolver, OneRuleForEveryLinkForm) {
    struct Case {
        const char* link_body;            // between "[[" and "]]"
        std::optional<const char*> file;  // relative path, none: missing
    };
    const Case cases[] = {
        // By name, by path with and without the extension.
        {"Welcome", "Welcome.md"},
        {"Daily/2026-12-16", "Daily/2026-12-16.md"},
        {"Daily/2026-12-16.md", "Daily/2026-12-16.md"},
        {"2026-12-16", "Daily/2026-12-16.md"},
        {"/Daily/2026-12-16", "Daily/2026-12-16.md"},
        // Heading, block and alias parts are not part of the name.
        {"Welcome#Start|hi", "Welcome.md"},
        {"Daily/2026-12-16#^block", "Daily/2026-12-16.md"},
        // A name in the root and in a folder: the root file by name, the
        // other by its path.
        {"b", "b.md"},
        {"sub/b", "sub/b.md"},
        {"sub/b.md", "sub/b.md"},
        // A name shared by two folders: the first in the tree's order, the
        // other by its path.
        {"c", "x/c.md"},
        {"y/c", "y/c.md"},
        // The end of a longer path.
        {"deep/d", "notes/deep/d.md"},
        // Attachments by path or by name with their extension.
        {"files/manual.pdf", "files/manual.pdf"},
        {"manual.pdf", "files/manual.pdf"},
        {"manual", std::nullopt},
        // Canvases by name with or without the extension.
        {"Board", "Board.canvas"},
        {"Board.canvas", "Board.canvas"},
        // Letter case: the exact spelling first, then any case.
        {"Mixed Case", "Mixed Case.md"},
        {"mixed case", "mixed case.md"},
        {"MIXED CASE", "Mixed Case.md"},
        {"welcome", "Welcome.md"},
        {"DAILY/2026-12-16", "Daily/2026-12-16.md"},
        {"über", "Über.md"},
        // A table cell escapes the bar before an alias.
        {"b\\|shown", "b.md"},
        {"sub/b#Part\\|shown", "sub/b.md"},
        // A note whose name ends in ".md".
        {"Note.md", "Note.md.md"},
        // Missing notes.
        {"Nowhere", std::nullopt},
        {"Daily/Nowhere", std::nullopt},
        {"other/b", std::nullopt},
        {"   ", std::nullopt},
    };
    TempFolder dir;
    write_fixture(dir);
    Vault vault = open_vault(dir);
    const auto resolver = vault.link_resolver();
    for (const Case& c : cases) {
        auto file = resolver->resolve(link_target_of(c.link_body));
        if (!c.file) {
            EXPECT_FALSE(file) << c.link_body << " -> " << resolver->relative(*file);
            continue;
        }
        ASSERT_TRUE(file) << c.link_body;
        EXPECT_EQ(resolver->relative(*file), *c.file) << c.link_body;
        EXPECT_EQ(resolver->path(*file), vault.root() / *c.file) << c.link_body;
    }
}

// The shortest target of every file resolves back to it, so a file can
// always be named by one link.
TEST(LinkResolver, ShortestTargetNamesItsFile) {
    TempFolder dir;
    write_fixture(dir);
    Vault vault = open_vault(dir);
    const auto resolver = vault.link_resolver();
    ASSERT_GE(resolver->size(), 13u);
    for (LinkResolver::FileId f = 0; f < resolver->size(); ++f) {
        const std::string target = resolver->shortest_target(f);
        EXPECT_EQ(resolver->resolve(target), f) << target;
        EXPECT_EQ(resolver->file_at(resolver->path(f)), f) << target;
    }
    EXPECT_EQ(resolver->shortest_target(*resolver->file_at(vault.root() / "sub/b.md")), "sub/b");
    EXPECT_EQ(resolver->shortest_target(*resolver->file_at(vault.root() / "b.md")), "b");
    EXPECT_EQ(resolver->shortest_target(*resolver->file_at(vault.root() / "y/c.md")), "y/c");
    EXPECT_EQ(resolver->shortest_target(*resolver->file_at(vault.root() / "files/manual.pdf")),
              "manual.pdf");
}

// The vault's resolver follows the tree: a new file is found once the tree
// knows it.
TEST(LinkResolver, MadeAgainWhenTheTreeChanges) {
    TempFolder dir;
    dir.write("a.md", "x");
    Vault vault = open_vault(dir);
    EXPECT_FALSE(vault.link_resolver()->resolve("later"));
    dir.write("later.md", "x");
    vault.refresh_tree();
    EXPECT_TRUE(vault.link_resolver()->resolve("later"));
}

// A resolver built elsewhere from a copy of the tree is kept only while the
// tree is the one it was built from: a stale one would name files wrongly.
TEST(LinkResolver, AdoptedOnlyForTheTreeItWasBuiltFrom) {
    TempFolder dir;
    dir.write("a.md", "x");
    Vault vault = open_vault(dir);
    const uint64_t generation = vault.tree_generation();
    auto built_elsewhere =
        std::make_shared<const LinkResolver>(LinkResolver::build(FileTreeNode(vault.tree())));
    vault.adopt_link_resolver(generation, built_elsewhere);
    EXPECT_EQ(vault.link_resolver(), built_elsewhere);

    dir.write("later.md", "x");
    vault.refresh_tree();
    vault.adopt_link_resolver(generation, built_elsewhere);
    EXPECT_NE(vault.link_resolver(), built_elsewhere);
    EXPECT_TRUE(vault.link_resolver()->resolve("later"));
}

}  // namespace
}  // namespace ombrix::vault::link_resolver_test
