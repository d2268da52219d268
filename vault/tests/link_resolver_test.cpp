#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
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

// After the window's renames and moves the vault's resolver follows the
// moved files without being made again over the whole tree, and answers
// every spelling of every file, and every spelling the files had before,
// as a resolver made over the tree answers.
TEST(LinkResolver, FollowsRenamesAndMovesAsABuildOverTheTreeAnswers) {
    TempFolder dir;
    write_fixture(dir);
    dir.write("x/B.md", "x");
    dir.write("z/keep.md", "x");
    Vault vault = open_vault(dir);
    (void)vault.link_resolver();
    // Every spelling any file has had, and a few more.
    std::set<std::string> spellings = {"b", "B", "c", "C", "d", "z", "keep", "Board", "new"};
    auto add_spellings = [&](const LinkResolver& r) {
        for (LinkResolver::FileId f = 0; f < r.size(); ++f) {
            std::string rel(r.relative(f));
            spellings.insert(rel);
            for (size_t slash = rel.find('/'); slash != std::string::npos;
                 slash = rel.find('/', slash + 1)) {
                spellings.insert(rel.substr(slash + 1));
            }
            spellings.insert(r.shortest_target(f));
            if (const size_t dot = rel.rfind('.'); dot != std::string::npos) {
                spellings.insert(rel.substr(0, dot));
                const size_t slash = rel.rfind('/');
                const size_t from = slash == std::string::npos ? 0 : slash + 1;
                if (dot > from) spellings.insert(rel.substr(from, dot - from));
            }
        }
    };
    add_spellings(*vault.link_resolver());
    struct Step {
        const char* entry;
        const char* new_name;  // a rename, or (null) a move into `into`
        const char* into;
    } steps[] = {
        {"b.md", "c.md", nullptr},                  // takes a name two folders share
        {"x/c.md", "a c.md", nullptr},              // the other "c" now wins by name
        {"sub", "aaa", nullptr},                    // a folder: its "b" moves first in the walk
        {"y", nullptr, "z"},                        // a folder into another
        {"z/keep.md", nullptr, "notes"},            // a file into another folder
        {"Board.canvas", "board.canvas", nullptr},  // letter case only
        {"mixed case.md", "Mixed  Case.md", nullptr},
        {"notes/keep.md", "B.md", nullptr},  // a third "B"
    };
    size_t layers = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry);
        const auto done =
            step.new_name ? vault.rename_entry(vault.root() / step.entry, step.new_name)
                          : vault.move_entry(vault.root() / step.entry, vault.root() / step.into);
        ASSERT_TRUE(done) << done.error().full_message();
        const auto followed = vault.link_resolver();
        EXPECT_EQ(followed->layers(), ++layers);
        const LinkResolver built = LinkResolver::build(vault.tree());
        add_spellings(built);
        ASSERT_EQ(followed->size(), built.size());
        for (const std::string& spelling : spellings) {
            const auto a = followed->resolve(spelling);
            const auto b = built.resolve(spelling);
            ASSERT_EQ(a.has_value(), b.has_value()) << spelling;
            if (a) {
                EXPECT_EQ(followed->path(*a), built.path(*b)) << spelling;
            }
        }
        for (LinkResolver::FileId f = 0; f < built.size(); ++f) {
            const auto id = followed->file_at(built.path(f));
            ASSERT_TRUE(id) << built.relative(f);
            EXPECT_EQ(followed->relative(*id), built.relative(f));
            EXPECT_EQ(followed->type(*id), built.type(f));
            EXPECT_EQ(followed->shortest_target(*id), built.shortest_target(f));
        }
        EXPECT_FALSE(followed->file_at(vault.root() / step.entry)) << step.entry;
    }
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
