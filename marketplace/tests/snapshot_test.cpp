/*
 * Checks how a snapshot joins the built-in catalogue, a feed and the plugin folder into one list,
 * and how that list is counted, filtered and searched. The tests lay out their inputs in a
 * temporary folder, take a snapshot and compare ids, counts or whole entries. Filtering yields
 * positions rather than copies, so a view has to be read together with the snapshot it came from.
 * The resolver reads the same folder and serves as the reference for merge order and refusals. The
 * last test covers the cache, which keeps a snapshot until one of its inputs changes.
 */
#include "ombrix/marketplace/snapshot.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "ombrix/marketplace/install.hpp"
#include "ombrix/marketplace/network_approval.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::snapshot_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;

// Turns a view's positions back into ids in the view's order, so comparing with a literal list
// checks order as well as content. The view must come from the same snapshot, because its numbers
// index that snapshot's entries.
std::vector<std::string> shown_ids(const CatalogueSnapshot& s, const CatalogueView& view) {
    std::vector<std::string> out;
    for (size_t i : view.entries) out.push_back(s.entry(i).id);
    return out;
}

TEST(CatalogueSnapshot, CountsAndCategories) {
    TempFolder tmp;
    fs::path dir = tmp.path() / ".plugins";
    auto catalogue = builtin_registry_catalog();
    ASSERT_TRUE(install_registry_entry_with_catalog(dir, "qjs-hello", catalogue));
    ASSERT_TRUE(install_registry_entry_with_catalog(dir, "codex", catalogue));
    // The empty second argument is a null feed, so the entries are just the 17 built-in ones.
    auto s = CatalogueSnapshot::build(dir, {});
    size_t locals = s.local_plugins().size();
    // The built-ins; hello_quickjs.js is shown by its entry's card only.
    EXPECT_EQ(locals, 3u);
    // The four categories split the whole: 6 + 3 + 6 + 2 = 17. Installed cuts across them and adds
    // the local plugins, here 2 + 3 = 5. A new built-in entry changes these figures and the 17 and
    // 18 expected further down.
    EXPECT_EQ(
        s.counts(),
        (CatalogueCounts{
            .all = 17, .agents = 6, .editor = 3, .tools = 6, .sync = 2, .installed = 2 + locals}));
    // The installs ran in the opposite order, qjs-hello first, so this also shows that a filter
    // follows catalogue order and not the order of installation.
    EXPECT_EQ(shown_ids(s, s.filter(CatalogueCategory::Installed, "")),
              (std::vector<std::string>{"codex", "qjs-hello"}));
    EXPECT_EQ(shown_ids(s, s.filter(CatalogueCategory::Sync, "")),
              (std::vector<std::string>{"plugin-git-sync", "plugin-webdav-s3"}));
    // Local plugins have no part in the Agents category, while All keeps every one of them.
    EXPECT_TRUE(s.filter(CatalogueCategory::Agents, "").local_plugins.empty());
    EXPECT_EQ(s.filter(CatalogueCategory::All, "").local_plugins.size(), locals);
}

// A file installed from the catalogue is listed once, as its entry's card;
// a manifest of its own in the folder stays, and local plugins say whether
// they fetch and are approved to.
TEST(CatalogueSnapshot, InstalledFilesAreListedOnceAndNetworkStateIsKnown) {
    TempFolder tmp;
    fs::path dir = tmp.path() / ".plugins";
    auto catalogue = builtin_registry_catalog();
    ASSERT_TRUE(install_registry_entry_with_catalog(dir, "qjs-arch-cards", catalogue));
    // A script with no manifest and no content is still listed; its id becomes js:mine, the file's
    // stem behind a prefix.
    tmp.write(".plugins/mine.js", "");
    // The two manifests ask for the same capability and differ in approval alone, which separates
    // wanting the network from being allowed to use it.
    tmp.write(".plugins/fetcher.json",
              R"({"id": "fetcher", "name": "F", "version": "1", "description": "d",
                  "entryScript": "fetcher.js", "capabilities": ["networkFetch"]})");
    tmp.write(".plugins/approved.json",
              R"({"id": "approved", "name": "A", "version": "1", "description": "d",
                  "entryScript": "approved.js", "capabilities": ["networkFetch"]})");
    const ApprovalStore store = approval_store(tmp.path() / "state", tmp.path());
    // The version given here equals the one in approved.json. No approval is saved for fetcher, so
    // it must answer false below.
    ASSERT_TRUE(approve_plugin_network(store, "approved", "1"));
    auto s = CatalogueSnapshot::build(dir, {}, store);
    std::vector<std::string> ids;
    // Positions 0 to 2 hold the built-in local plugins counted in the first test, and what the
    // folder adds starts at 3. Another built-in would shift this start.
    for (size_t i = 3; i < s.local_plugins().size(); ++i) {
        const auto& id = s.local_plugins()[i].id;
        ids.push_back(id);
        // js:mine has no manifest to declare a capability, so it must answer false to both
        // questions.
        EXPECT_EQ(s.local_fetches(i), id == "fetcher" || id == "approved") << id;
        EXPECT_EQ(s.local_network_approved(i), id == "approved") << id;
    }
    // Sorting keeps the test independent of the order in which the folder's files are listed.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"approved", "fetcher", "js:mine"}));
    // One entry is installed, and the local list holds 3 built-ins and 3 from the folder: 1 + 6 =
    // 7. Listing the installed script a second time as a local plugin would give 8.
    EXPECT_EQ(s.counts().installed, 1u + s.local_plugins().size());
}

TEST(CatalogueSnapshot, SearchTable) {
    TempFolder tmp;
    // Nothing creates the plugin folder here, so the build must also cope with a missing one.
    auto s = CatalogueSnapshot::build(tmp.path() / ".plugins", {});
    struct Case {
        const char* query;
        size_t entries;
    };
    // A query of blanks counts as no query and keeps all 17. AGENT and the padded Agent both give
    // 6, which shows that the query is trimmed and compared without regard to case.
    const Case cases[] = {
        {"   ", 17}, {"AGENT", 6},    {"  Agent ", 6}, {"ocr", 1},
        {"同步", 1}, {"zzz-none", 0}, {"LATEX", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.filter(CatalogueCategory::All, c.query).entries.size(), c.entries) << c.query;
    }
}

// What the dialog's chips and search box keep, on the built-in catalogue, one
// feed entry and one hand-written manifest in the plugin folder.
TEST(CatalogueSnapshot, ChipAndSearchTable) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / ".plugins";
    // Each probe word sits in one field only: GIT in the name, tidy in the description, 9zz9 in
    // the version, secretword in the script name. A hit or a miss below therefore tells which
    // field was searched.
    tmp.write(".plugins/helper.json",
              R"({"id": "local-tool", "name": "My GIT Helper", "version": "9zz9",
                  "description": "tidy notes", "entryScript": "secretword.js"})");
    auto remote = std::make_shared<const std::vector<RegistryPluginEntry>>(
        std::vector<RegistryPluginEntry>{{.id = "remote-x",
                                          .name = "Remote",
                                          .kind = "Zeta Kind",
                                          .description = "from the feed",
                                          .command_or_script = "remote.js"}});
    auto s = CatalogueSnapshot::build(dir, remote);
    // Collects ids in the snapshot's own order, so the expected lists below check the order of a
    // filter's result too.
    auto ids_where = [&](auto keep) {
        std::vector<std::string> out;
        for (size_t i = 0; i < s.entry_count(); ++i) {
            if (keep(s.entry(i))) out.push_back(s.entry(i).id);
        }
        return out;
    };
    // These five are the entries expected under Sync (2) and Editor (3). The test picks them out
    // by id, and agents by kind.
    const std::vector<std::string> named = {"plugin-git-sync", "plugin-webdav-s3",
                                            "plugin-latex-math", "plugin-export-pro",
                                            "plugin-mermaid-uml"};
    auto is_named = [&](const RegistryPluginEntry& e) {
        return std::find(named.begin(), named.end(), e.id) != named.end();
    };
    const auto every = ids_where([](const RegistryPluginEntry&) { return true; });
    const auto agents =
        ids_where([](const RegistryPluginEntry& e) { return e.kind == "ACP Agent"; });
    // Tools takes the remainder, so a feed entry of an unfamiliar kind lands there: the 6 built-in
    // tools and remote-x make 7.
    const auto tools = ids_where(
        [&](const RegistryPluginEntry& e) { return e.kind != "ACP Agent" && !is_named(e); });
    // An empty expected list would let the chip cases pass without showing anything, so the two
    // lists are checked before they are used.
    ASSERT_FALSE(agents.empty());
    ASSERT_NE(std::find(tools.begin(), tools.end(), "remote-x"), tools.end());

    std::vector<std::string> locals_all;
    for (const auto& m : s.local_plugins()) locals_all.push_back(m.id);
    ASSERT_NE(std::find(locals_all.begin(), locals_all.end(), "local-tool"), locals_all.end());

    struct Case {
        CatalogueCategory category;
        const char* query;
        std::vector<std::string> entries;
        std::vector<std::string> locals;
    };
    // An expected list left empty is as telling as a filled one: local plugins appear under All
    // and Installed only, and a query narrows entries and local plugins alike.
    const Case cases[] = {
        {CatalogueCategory::All, "", every, locals_all},
        {CatalogueCategory::Agents, "", agents, {}},
        {CatalogueCategory::Tools, "", tools, {}},
        {CatalogueCategory::Sync, "", {"plugin-git-sync", "plugin-webdav-s3"}, {}},
        {CatalogueCategory::Editor,
         "",
         ids_where([](const RegistryPluginEntry& e) {
             // Choosing by predicate instead of writing out a list leaves the order of the three
             // to the catalogue.
             return e.id == "plugin-latex-math" || e.id == "plugin-export-pro" ||
                    e.id == "plugin-mermaid-uml";
         }),
         {}},
        // Nothing is installed: no catalogue entry, the local list by query only.
        {CatalogueCategory::Installed, "", {}, locals_all},
        {CatalogueCategory::Installed, "git", {}, {"local-tool"}},
        {CatalogueCategory::All, "  Git ", {"plugin-git-sync"}, {"local-tool"}},
        // Only the kind holds it.
        {CatalogueCategory::All, "zeta kind", {"remote-x"}, {}},
        // A local plugin's version and script name are not searched.
        {CatalogueCategory::All, "9zz9", {}, {}},
        {CatalogueCategory::All, "secretword", {}, {}},
        {CatalogueCategory::All, "TIDY", {}, {"local-tool"}},
    };
    for (const auto& c : cases) {
        // Names the chip and the query in a failure message, since every row runs through the same
        // two expectations.
        SCOPED_TRACE(std::string(category_key(c.category)) + " / '" + c.query + "'");
        auto view = s.filter(c.category, c.query);
        EXPECT_EQ(shown_ids(s, view), c.entries);
        std::vector<std::string> locals;
        for (size_t i : view.local_plugins) locals.push_back(s.local_plugins()[i].id);
        EXPECT_EQ(locals, c.locals);
    }
}

// The snapshot merges over pointers; it must list what the catalogue
// resolver lists, in the same order, for remote lists and the cached feed.
TEST(CatalogueSnapshot, ResolvesLikeTheCatalogue) {
    TempFolder tmp;
    fs::path dir = tmp.path() / ".plugins";
    auto entry = [](std::string id, std::string description) {
        return RegistryPluginEntry{.id = std::move(id),
                                   .name = "N",
                                   .kind = "K",
                                   .description = std::move(description),
                                   .command_or_script = "x.js"};
    };
    // The lists cover no feed, an entry with a built-in's id, the same id in another case, and a
    // feed that repeats both a new id and a built-in one.
    const std::vector<std::vector<RegistryPluginEntry>> remotes = {
        {},
        {entry("codex", "new")},
        {entry("Codex", "new")},
        {entry("extra", "one"), entry("codex", "mid"), entry("extra", "two"),
         entry("codex", "last"), entry("other", "o")},
    };
    auto check = [&](const std::vector<RegistryPluginEntry>& remote, const char* what) {
        auto expected = resolve_registry_catalog(dir, remote);
        auto s = CatalogueSnapshot::build(
            dir, std::make_shared<const std::vector<RegistryPluginEntry>>(remote));
        // Fatal on purpose: the loop below indexes both lists by the same position, which needs
        // equal lengths. It ends this check only, and the next remote list still runs.
        ASSERT_EQ(s.entry_count(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.entry(i), expected[i]) << what;
    };
    for (const auto& remote : remotes) check(remote, "remote list");
    tmp.write(
        ".plugins/.cache/marketplace_cache.json",
        R"({"version":"1","plugins":[)"
        R"({"id":"cached","name":"n","kind":"k","description":"one","command_or_script":"c.js"},)"
        R"({"id":"claude","name":"n","kind":"ACP Agent","description":"d","command_or_script":"c"},)"
        R"({"id":"cached","name":"n","kind":"k","description":"two","command_or_script":"c.js"}]})");
    // The same lists run again now that a cached feed lies on disk, so an empty list has something
    // to fall back to.
    for (const auto& remote : remotes) check(remote, "with a cached feed");
    // 17 built-ins and one cached entry make 18: the repeated id cached counts once, and claude is
    // a built-in id and adds nothing.
    EXPECT_EQ(CatalogueSnapshot::build(dir, nullptr).entry_count(), 18u);
}

// The vault's feed cache may add entries, marked as its own; one that
// would pass for a built-in entry (its id or name a built-in's, but for
// case and white space) is refused, by the snapshot and the resolver alike.
TEST(CatalogueSnapshot, CachedEntriesAreMarkedAndLookAlikesRefused) {
    TempFolder tmp;
    fs::path dir = tmp.path() / ".plugins";
    struct Cached {
        const char* id;
        const char* name;
        bool kept;
    };
    const Cached cached[] = {
        {"claude ", "Someone's agent", false},         // a built-in id with a blank
        {"cIaude", "Claude Code (ACP)", false},        // a built-in's name exactly
        {"cl4ude", " claude code (acp) ", false},      // the same name but for case and blanks
        {"gemini-helper", "Gemini CLI (ACP)", false},  // a built-in agent's name
        {"tidy", "Tidy Notes", true},                  // its own name: added
        {"CODEX-extra", "Codex extra tools", true},    // only alike in part: added
    };
    std::string feed = R"({"version":"1","plugins":[)";
    for (const Cached& c : cached) {
        // Doubled braces are fmt's escape for literal ones; the single pairs take the id and the
        // name.
        feed += fmt::format(
            R"({{"id":"{}","name":"{}","kind":"ACP Agent","description":"d","command_or_script":"run-me"}},)",
            c.id, c.name);
    }
    // The loop leaves a comma after the last object, which JSON does not allow.
    feed.pop_back();
    feed += "]}";
    tmp.write(".plugins/.cache/marketplace_cache.json", feed);

    const auto builtins = builtin_registry_catalog();
    auto s = CatalogueSnapshot::build(dir, nullptr);
    // An empty list makes the resolver use the cached feed, as the null pointer does for the
    // snapshot.
    const auto resolved = resolve_registry_catalog(dir, {});
    ASSERT_EQ(s.entry_count(), resolved.size());
    // Built-in entries come first and in their own order, so whatever starts at builtins.size()
    // was added by a feed.
    for (size_t i = 0; i < builtins.size(); ++i) {
        EXPECT_EQ(s.entry(i), builtins[i]);
        EXPECT_EQ(s.origin(i), EntryOrigin::Builtin);
    }
    std::vector<std::string> added;
    for (size_t i = builtins.size(); i < s.entry_count(); ++i) {
        EXPECT_EQ(s.origin(i), EntryOrigin::Cache) << s.entry(i).id;
        EXPECT_EQ(s.entry(i), resolved[i]);
        added.push_back(s.entry(i).id);
    }
    // The two kept entries stand in the order of the cached feed.
    EXPECT_EQ(added, (std::vector<std::string>{"tidy", "CODEX-extra"}));

    // The feed fetched this session is the program's source, not the vault:
    // its entries are marked as the feed's.
    auto remote = std::make_shared<const std::vector<RegistryPluginEntry>>(
        std::vector<RegistryPluginEntry>{{.id = "fresh",
                                          .name = "Fresh",
                                          .kind = "K",
                                          .description = "d",
                                          .command_or_script = "f.js"}});
    auto fed = CatalogueSnapshot::build(dir, remote);
    // The cached feed is still on disk and would add two entries. One extra shows that the
    // session's feed takes its place instead of joining it.
    ASSERT_EQ(fed.entry_count(), builtins.size() + 1);
    EXPECT_EQ(fed.origin(builtins.size()), EntryOrigin::Feed);
}

TEST(CatalogueSnapshotCache, RebuildsOnlyWhenInputsChange) {
    TempFolder tmp;
    fs::path dir = tmp.path() / ".plugins";
    fs::create_directories(dir);
    CatalogueSnapshotCache cache(dir);
    RemoteEntries remote;
    // Two calls with equal inputs must cost one build. The second argument is a number that the
    // test raises when it passes a new list.
    cache.get(remote, 0);
    cache.get(remote, 0);
    EXPECT_EQ(cache.builds(), 1u);

    ASSERT_TRUE(install_registry_entry_with_catalog(dir, "qjs-hello", builtin_registry_catalog()));
    // Position 6 is that of qjs-hello in the built-in catalogue. The cache is not told of the
    // install; it notices the changed folder during this call.
    EXPECT_TRUE(cache.get(remote, 0).is_installed(6));
    EXPECT_EQ(cache.builds(), 2u);

    remote = std::make_shared<const std::vector<RegistryPluginEntry>>(
        std::vector<RegistryPluginEntry>{{.id = "new",
                                          .name = "n",
                                          .kind = "k",
                                          .description = "d",
                                          .command_or_script = "n.js"}});
    // The new list brings one entry to the 17 built-ins.
    EXPECT_EQ(cache.get(remote, 1).entry_count(), 18u);
    EXPECT_EQ(cache.builds(), 3u);

    // A changed feed cache file forces a build even though the remote list stays the same.
    tmp.write(".plugins/.cache/marketplace_cache.json", R"({"version":"1","plugins":[]})");
    cache.get(remote, 1);
    EXPECT_EQ(cache.builds(), 4u);
    // The rebuild has taken in the new file, so asking again must not build a fifth time.
    cache.get(remote, 1);
    EXPECT_EQ(cache.builds(), 4u);
}

}  // namespace
}  // namespace ombrix::marketplace::snapshot_test
