#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/search.hpp"
#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/tasks.hpp"
#include "temp_vault.hpp"

namespace ombrix::vault::query_index_test {
namespace {

// The note a link by this name opens.
std::filesystem::path note_named(const Vault& vault, std::string_view name) {
    auto resolver = vault.link_resolver();
    auto file = resolver->resolve(name);
    return file ? resolver->path(*file) : std::filesystem::path();
}

using testing::open_vault;
using testing::TempFolder;

// Every vault-wide query over one vault.
struct QueryResults {
    std::vector<std::vector<SearchHit>> searches;
    std::vector<VaultTaskItem> backlinks;
    std::vector<VaultTaskItem> unlinked;
    std::vector<VaultTaskItem> unlinked_capped;
    std::vector<TagCount> tags;
    std::vector<VaultTaskItem> tasks;

    friend bool operator==(const QueryResults&, const QueryResults&) = default;
};

QueryResults run_queries(Vault& vault) {
    QueryResults out;
    for (const char* query : {"common", "quokkaphant", "Note", "TASK", "链接"}) {
        out.searches.push_back(search_vault(vault, query));
    }
    out.backlinks = find_backlink_mentions(vault, note_named(vault, "Note 05"));
    out.unlinked = find_unlinked_mentions(vault, "Note 05");
    out.tags = collect_tag_counts(vault);
    out.tasks = find_open_tasks(vault);
    return out;
}

// A small generated vault: folders, front matter, links in and out of code
// fences, tags, tasks, mentions, mixed scripts and a plain text file.
void write_vault(const TempFolder& dir, size_t notes) {
    for (size_t i = 0; i < notes; ++i) {
        std::string text;
        if (i % 4 == 0) text += fmt::format("---\ntags: [front{}]\n---\n", i % 3);
        text += fmt::format("# Note {:02}\n\nA common line with [[Note {:02}]] and #tag{}.\n", i,
                            (i * 7) % notes, i % 5);
        if (i % 3 == 0) text += "- [ ] task to do\n- [x] task done\n";
        if (i % 5 == 0) text += "Note 05 is mentioned here, 链接 too.\n";
        if (i % 6 == 0) text += "```\n[[Note 05]] inside a fence #fenced\n```\n";
        dir.write(fmt::format("f{}/Note {:02}.md", i % 3, i), text);
    }
    dir.write("data.txt", "common text outside the notes\n");
}

// The note cache is reached by position in a tree-order list when it is
// warm, by path or from the disk otherwise: the results must never depend on
// which, nor on what changed in between.
TEST(QueryIndex, EveryQueryAgreesColdWarmAndAfterChanges) {
    TempFolder dir;
    write_vault(dir, 60);
    Vault vault = open_vault(dir);
    const QueryResults cold = run_queries(vault);  // notes read from disk on the way
    ASSERT_FALSE(cold.backlinks.empty());
    ASSERT_FALSE(cold.tags.empty());
    ASSERT_FALSE(cold.tasks.empty());
    EXPECT_EQ(run_queries(vault), cold);  // every note from the list

    Vault preloaded = open_vault(dir);
    preloaded.preload_notes();
    EXPECT_EQ(run_queries(preloaded), cold);

    // A write through the vault changes the cache: the list is made again.
    ASSERT_TRUE(
        vault.write_raw(dir.path() / "f1/Note 01.md", "[[Note 05]] #fresh\n- [ ] new task\n"));
    const QueryResults written = run_queries(vault);
    EXPECT_NE(written, cold);
    Vault reopened = open_vault(dir);
    EXPECT_EQ(run_queries(reopened), written);

    // Entries leaving the cache are read again.
    vault.drop_cached(dir.path() / "f2/Note 02.md");
    EXPECT_EQ(run_queries(vault), written);
    vault.clear_cache();
    EXPECT_EQ(run_queries(vault), written);

    // A rescan brings new nodes.
    dir.write("f0/Note 99.md", "Links to [[Note 05]] #late\n");
    vault.refresh_tree();
    const QueryResults rescanned = run_queries(vault);
    Vault fresh = open_vault(dir);
    EXPECT_EQ(run_queries(fresh), rescanned);
    EXPECT_EQ(rescanned.backlinks.size(), written.backlinks.size() + 1);
}

// With every note cached, a query over a large vault reads the notes in
// parts side by side; joined, the parts must give what one walk gives
// (caps reached across parts, first hits in walk order, summed counts).
TEST(QueryIndex, PartsOfALargeVaultJoinLikeOneWalk) {
    TempFolder dir;
    for (size_t i = 0; i < 2500; ++i) {
        std::string text = fmt::format("# Note {:04}\n\ncommon line #tag{} #t{}\n", i, i % 50, i);
        if (i % 7 == 0) text += "See [[Hub]] for more\n";
        if (i % 600 == 3) text += "a rare quokka\n";
        if (i % 100 == 5) text += "now and then a wombat\n";
        if (i % 11 == 0) text += "- [ ] task\n";
        dir.write(fmt::format("f{}/Note {:04}.md", i % 3, i), text);
    }
    dir.write("Hub.md", "the hub\n");
    auto run = [](Vault& vault) {
        QueryResults out;
        for (const char* query : {"common", "quokka", "Note 1", "hub", "nowhere"}) {
            out.searches.push_back(search_vault(vault, query));
        }
        out.backlinks = find_backlink_mentions(vault, note_named(vault, "Hub"));
        out.unlinked = find_unlinked_mentions(vault, "rare quokka");
        out.unlinked_capped = find_unlinked_mentions(vault, "wombat");
        out.tags = collect_tag_counts(vault);
        out.tasks = find_open_tasks(vault);
        return out;
    };
    Vault vault = open_vault(dir);
    const QueryResults cold = run(vault);  // read from disk in one walk
    ASSERT_EQ(cold.searches[1].size(), 5u);
    ASSERT_EQ(cold.backlinks.size(), kMaxBacklinkLines);
    ASSERT_EQ(cold.unlinked.size(), 5u);
    ASSERT_EQ(cold.unlinked_capped.size(), kMaxUnlinkedMentions);
    ASSERT_EQ(cold.tags.size(), 2550u);
    EXPECT_EQ(run(vault), cold);  // every note cached: in parts
    Vault preloaded = open_vault(dir);
    preloaded.preload_notes();
    EXPECT_EQ(run(preloaded), cold);
}

}  // namespace
}  // namespace ombrix::vault::query_index_test
