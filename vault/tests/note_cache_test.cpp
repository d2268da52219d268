#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "link_name_key.hpp"
#include "note_cache.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace note_cache_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

// A file and a link target that names it in another spelling.
struct Spelling {
    const char* file;
    const char* target;
};

const Spelling kSpellings[] = {
    {"Note.md", "note"},
    {"Note.md", " NOTE.MD "},
    {"sub/Deep.md", "SUB/deep"},
    {"sub/Deep.md", "./sub/Deep.md"},
    {"v1.2 notes.md", "V1.2 Notes"},
    {"a.b.md", "A.B.md"},
    {"files/manual.pdf", "Manual.PDF"},
    {"days/2024.01.05.md", "2024.01.05"},
    {"Ärger.md", "ärger"},
    // The Kelvin sign lower-cases to an ASCII 'k'.
    {"Kelvin.md", "\u212Aelvin"},
    // A capital sigma before ".md" lower-cases to the plain sigma, cut
    // from its extension to the final one.
    {"ΟΔΟΣ.md", "οδοσ.md"},
    {"ΟΔΟΣ.md", "οδος"},
    {"İstanbul.md", "i\u0307stanbul"},
};

// Whatever the spelling, a target that names a file shares that file's key.
TEST(LinkNameKeyTest, EveryTargetThatNamesAFileSharesItsKey) {
    for (const Spelling& s : kSpellings) {
        TempFolder dir;
        dir.write(s.file, "x");
        Vault vault = open_vault(dir);
        const auto resolver = vault.link_resolver();
        const auto file = resolver->resolve(s.target);
        ASSERT_TRUE(file) << s.target << " names no file";
        ASSERT_EQ(resolver->relative(*file), s.file);
        EXPECT_EQ(detail::link_name_key(s.target), detail::link_name_key(s.file))
            << s.file << " / " << s.target;
    }
}

// Every spelling above in a vault whose notes are all cached: renaming the
// file rewrites each link, found through the index, and leaves the rest.
TEST(LinkNameKeyTest, RenamesFindEverySpellingThroughTheIndex) {
    for (const Spelling& s : kSpellings) {
        TempFolder dir;
        dir.write(s.file, "x");
        const std::string link = std::string("[[") + s.target + "|shown]]\n";
        dir.write("linking.md", "before " + link);
        dir.write("other.md", "[[Elsewhere]]\n");
        Vault vault = open_vault(dir);
        vault.preload_notes();
        const auto before = vault.link_resolver();
        const fs::path from = vault.root() / s.file;
        auto renamed = vault.rename_entry(from, "Zeta" + from.extension().string());
        ASSERT_TRUE(renamed) << renamed.error().full_message();
        const RenamedLinks done = update_wikilinks_on_rename(vault, *before, from, *renamed);
        EXPECT_EQ(done.notes, 1u) << s.file << " / " << s.target;
        const std::string text = dir.read("linking.md");
        EXPECT_EQ(text.find(s.target), std::string::npos) << text;
        EXPECT_NE(text.find("Zeta"), std::string::npos) << text;
        EXPECT_EQ(dir.read("other.md"), "[[Elsewhere]]\n");
    }
}

// The cache's items the index offers for a file, by path.
std::vector<std::string> offered(const detail::NoteCache& cache, std::string_view file) {
    std::vector<std::string> out;
    cache.visit_may_link_to(
        {file}, [&](const detail::NoteCache::Item& item) { out.push_back(item.first); });
    std::sort(out.begin(), out.end());
    return out;
}

CachedNoteEntry note(std::string text) {
    return CachedNoteEntry::from_text(std::move(text));
}

// The index follows every change of the cache: a new text's links, an
// entry dropped, moved or no note any more, entries made without links.
TEST(NoteCacheTest, TheIndexFollowsEveryChange) {
    using Names = std::vector<std::string>;
    detail::NoteCache cache;
    cache.insert_or_assign("/v/a.md", note("[[Target]] [[Other]]\n"));
    cache.insert_or_assign("/v/b.md", note("[[sub/target.md|t]] twice [[Target#h]]\n"));
    cache.insert_or_assign("/v/c.md", note("no links\n"));
    EXPECT_EQ(offered(cache, "x/Target.md"), (Names{"/v/a.md", "/v/b.md"}));

    // A new text drops the old links and brings its own.
    cache.insert_or_assign("/v/a.md", note("[[Other]]\n"));
    cache.insert_or_assign("/v/c.md", note("now [[TARGET]]\n"));
    EXPECT_EQ(offered(cache, "Target.md"), (Names{"/v/b.md", "/v/c.md"}));
    EXPECT_EQ(offered(cache, "Other.md"), (Names{"/v/a.md"}));

    cache.erase("/v/b.md");
    EXPECT_EQ(offered(cache, "Target.md"), (Names{"/v/c.md"}));

    // Moved under a folder's new name, one by one and all at once; a note
    // whose name is no note's any more leaves.
    cache.insert_or_assign("/v/f/d.md", note("[[Target]]\n"));
    cache.insert_or_assign("/v/f/e.md", note("[[Target]]\n"));
    cache.relocate_one("/v/c.md", "/v/c2.md");
    cache.relocate([](const std::string& path) -> std::optional<std::string> {
        if (!path.starts_with("/v/f/")) return std::nullopt;
        return "/v/g/" + path.substr(5);
    });
    EXPECT_EQ(offered(cache, "Target.md"), (Names{"/v/c2.md", "/v/g/d.md", "/v/g/e.md"}));
    cache.relocate_one("/v/g/d.md", "/v/g/d.txt");
    EXPECT_EQ(offered(cache, "Target.md"), (Names{"/v/c2.md", "/v/g/e.md"}));
    EXPECT_EQ(cache.size(), 3u);

    // A move onto a cached path takes its place.
    cache.relocate_one("/v/g/e.md", "/v/c2.md");
    EXPECT_EQ(offered(cache, "Target.md"), (Names{"/v/c2.md"}));
    EXPECT_EQ(cache.size(), 2u);

    // An entry made without its links is offered for every file.
    auto text = std::make_shared<const std::string>("plain");
    cache.insert_or_assign("/v/bare.md",
                           CachedNoteEntry(text, std::make_shared<const Frontmatter>(), 0));
    EXPECT_EQ(offered(cache, "Anything.md"), (Names{"/v/bare.md"}));
    cache.erase_if([](const std::string& path) { return path.ends_with("bare.md"); });
    EXPECT_TRUE(offered(cache, "Anything.md").empty());

    cache.clear();
    EXPECT_TRUE(offered(cache, "Target.md").empty());
    EXPECT_EQ(cache.size(), 0u);
}

// After edits, a folder rename and a note rename in a fully cached vault,
// the links found are those a walk over every note finds.
TEST(NoteCacheTest, RenamesAfterCacheChangesStillFindEveryLink) {
    TempFolder dir;
    dir.write("f/Target.md", "x");
    dir.write("a.md", "[[Target]]\n");
    dir.write("f/b.md", "[[f/Target]]\n");
    dir.write("c.md", "nothing yet\n");
    Vault vault = open_vault(dir);
    vault.preload_notes();
    // An edit that adds a link, written through the vault.
    ASSERT_TRUE(vault.write_note(vault.root() / "c.md", "now [[target|t]]\n"));
    // The folder moves: its notes keep their cache entries.
    {
        const auto before = vault.link_resolver();
        auto moved = vault.rename_entry(vault.root() / "f", "g");
        ASSERT_TRUE(moved);
        update_wikilinks_on_move(vault, *before, vault.root() / "f", *moved);
    }
    EXPECT_EQ(dir.read("f/b.md"), "");
    EXPECT_EQ(dir.read("g/b.md"), "[[g/Target]]\n");
    const auto before = vault.link_resolver();
    auto renamed = vault.rename_entry(vault.root() / "g/Target.md", "Goal.md");
    ASSERT_TRUE(renamed);
    const RenamedLinks done =
        update_wikilinks_on_rename(vault, *before, vault.root() / "g/Target.md", *renamed);
    EXPECT_EQ(done.notes, 3u);
    EXPECT_EQ(dir.read("a.md"), "[[Goal]]\n");
    EXPECT_EQ(dir.read("g/b.md"), "[[g/Goal]]\n");
    EXPECT_EQ(dir.read("c.md"), "now [[Goal|t]]\n");
}

}  // namespace note_cache_test
