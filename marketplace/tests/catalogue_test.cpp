/*
 * Checks the plugin catalogue: the built-in list, its English texts, the merge with feed and cache
 * entries, the manifest reader and the way an entry is written and read back. A temporary folder
 * plays the plugin folder, and a cache is put there as a file where a test needs one. Many
 * expected sizes and positions rest on the 17 built-in entries whose order the first test fixes,
 * so a change to that list has to be followed through the other tests.
 */
#include "ombrix/marketplace/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "ombrix/core/json.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::catalogue_test {
namespace {

using ombrix::testing::TempFolder;

// Only the id and the description vary, so a test can tell from the description which of two
// entries with one id was kept.
RegistryPluginEntry remote(std::string id, std::string description = "remote") {
    return {.id = std::move(id),
            .name = "N",
            .kind = "K",
            .description = std::move(description),
            .command_or_script = "x.js"};
}

std::vector<std::string> ids(const std::vector<RegistryPluginEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.id);
    return out;
}

// The order is part of the check, and the indexes used further down in this test count from 0 in
// this list.
TEST(Catalogue, BuiltinListInOrder) {
    auto list = builtin_registry_catalog();
    EXPECT_EQ(ids(list),
              (std::vector<std::string>{
                  "devin", "claude", "gemini", "codex", "opencode", "goose", "qjs-hello",
                  "qjs-arch-cards", "plugin-latex-math", "plugin-mermaid-uml", "plugin-git-sync",
                  "plugin-webdav-s3", "plugin-ocr-vision", "plugin-export-pro", "wasm-gtd-workflow",
                  "plugin-theme-pack", "plugin-syntax-pack"}));
    size_t agents = 0, urls = 0;
    for (const auto& e : list) {
        // A bool adds 0 or 1, so both sums are counts of entries.
        agents += e.is_agent();
        urls += e.download_url.has_value();
        EXPECT_FALSE(e.sha256) << e.id;
    }
    EXPECT_EQ(agents, 6u);
    EXPECT_EQ(urls, 1u);
    // Index 14 is "wasm-gtd-workflow", the one entry with a download address. The count above is
    // an EXPECT and does not end the test, so the address is read here even if that count was
    // wrong.
    EXPECT_TRUE(list[14].download_url->ends_with("/plugins/gtd_workflow.wasm"));
    EXPECT_EQ(list[4].permissions.size(), 2u);  // opencode: no vaultwrite
    // Index 13 is "plugin-export-pro"; the order of its placements matters to this comparison.
    EXPECT_EQ(list[13].placements,
              (std::vector{plugins::PluginPlacement::Modal, plugins::PluginPlacement::Sidebar}));
}

// In English every built-in entry reads in English and keeps its id,
// command, permissions and agent kind; an entry a feed changed, or one
// the program does not ship, is shown as written.
TEST(Catalogue, EnglishTextsOfTheBuiltinEntries) {
    // In UTF-8 the bytes E4 to E9 open the three-byte characters from U+4000 to U+9FFF, which
    // takes in the main block of Chinese characters, and they never occur as a following byte. The
    // cast is needed because a plain char may be signed, and 0xE4 would then be negative and match
    // nothing.
    auto has_han = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            auto b = static_cast<unsigned char>(c);
            return b >= 0xe4 && b <= 0xe9;
        });
    };
    for (const RegistryPluginEntry& entry : builtin_registry_catalog()) {
        SCOPED_TRACE(entry.id);
        const RegistryPluginEntry english = english_entry(entry);
        EXPECT_FALSE(has_han(english.name)) << english.name;
        EXPECT_FALSE(has_han(english.kind)) << english.kind;
        EXPECT_FALSE(has_han(english.description)) << english.description;
        EXPECT_FALSE(english.description.empty());
        EXPECT_EQ(english.id, entry.id);
        EXPECT_EQ(english.command_or_script, entry.command_or_script);
        EXPECT_EQ(english.permissions, entry.permissions);
        EXPECT_EQ(english.is_agent(), entry.is_agent());
        // Settings: titles, descriptions and the names of their choices in
        // English; names, kinds, defaults and the saved choices unchanged.
        ASSERT_EQ(english.preferences.size(), entry.preferences.size());
        // The sizes were compared with an ASSERT, which ends the test on a mismatch, so the index
        // is valid in both lists.
        for (size_t i = 0; i < entry.preferences.size(); ++i) {
            const plugins::PluginPreference& pref = english.preferences[i];
            EXPECT_FALSE(has_han(pref.title)) << pref.title;
            EXPECT_FALSE(has_han(pref.description)) << pref.description;
            // The choices themselves stay as saved, since a stored setting refers to them; only
            // the label made for display is translated.
            for (const std::string& option : pref.options) {
                const std::string label(english_option_label(option));
                EXPECT_FALSE(has_han(label)) << label;
            }
            EXPECT_EQ(pref.name, entry.preferences[i].name);
            EXPECT_EQ(pref.type, entry.preferences[i].type);
            EXPECT_EQ(pref.options, entry.preferences[i].options);
            EXPECT_EQ(pref.default_value, entry.preferences[i].default_value);
        }
    }
    // A choice's default is one of its choices, so the dialog shows it
    // chosen.
    for (const RegistryPluginEntry& entry : builtin_registry_catalog()) {
        for (const plugins::PluginPreference& pref : entry.preferences) {
            // Other types have no list of choices to look in, and a dropdown without a default has
            // nothing to compare.
            if (pref.type != plugins::PluginPrefType::Dropdown || !pref.default_value) continue;
            EXPECT_NE(std::find(pref.options.begin(), pref.options.end(), *pref.default_value),
                      pref.options.end())
                << entry.id << " " << pref.name << " " << *pref.default_value;
        }
    }
    // A setting a feed reworded is shown as written.
    const std::vector<RegistryPluginEntry> shipped = builtin_registry_catalog();
    // The search result is used without a test for the end, so this id has to stay in the built-in
    // list. The entry is copied and `shipped` is left as it was.
    const RegistryPluginEntry sync =
        *std::find_if(shipped.begin(), shipped.end(),
                      [](const RegistryPluginEntry& e) { return e.id == "plugin-webdav-s3"; });
    plugins::PluginPreference reworded = sync.preferences.front();
    // One changed title is enough for the whole preference to come back as it is, its untouched
    // description included.
    reworded.title = "存储后端";
    EXPECT_EQ(english_preference(sync.id, reworded), reworded);
    // The same setting under an id that is not shipped stays untranslated: the entry's id takes
    // part in the lookup, not the setting alone.
    EXPECT_EQ(english_preference("not-shipped", sync.preferences.front()),
              sync.preferences.front());
    // A choice without a label of its own is its own label.
    EXPECT_EQ(english_option_label("custom"), "custom");
    // A changed description leaves the whole entry as written, its name and kind too, so a card
    // does not mix both languages.
    RegistryPluginEntry changed = builtin_registry_catalog().front();
    changed.description = "从订阅源来的说明";
    EXPECT_EQ(english_entry(changed), changed);
    EXPECT_EQ(english_entry(remote("not-shipped", "远程")), remote("not-shipped", "远程"));
}

TEST(Catalogue, MergeTable) {
    TempFolder tmp;
    struct Case {
        const char* name;
        std::vector<RegistryPluginEntry> remote;
        size_t size;
        size_t at;  // where the checked entry ends up
        std::string id;
        std::string description;
    };
    // The first row replaces index 3 and the size stays 17. In the second, "Codex" differs from
    // "codex" by case, so it is a new id at index 17 of 18. In the third, "extra" takes index 17
    // and "other" 18; the second "extra" then overwrites index 17, which makes 19 entries and the
    // description "two".
    const Case cases[] = {
        {"codex replaced in place", {remote("codex", "new")}, 17, 3, "codex", "new"},
        {"Codex appended", {remote("Codex", "new")}, 18, 17, "Codex", "new"},
        {"repeated id: first place, last values",
         {remote("extra", "one"), remote("other"), remote("extra", "two")},
         19,
         17,
         "extra",
         "two"},
    };
    for (const auto& c : cases) {
        // The folder is empty, so there is no cache and each result comes from the built-in list
        // and the row's entries.
        auto list = resolve_registry_catalog(tmp.path(), c.remote);
        ASSERT_EQ(list.size(), c.size) << c.name;
        EXPECT_EQ(list[c.at].id, c.id) << c.name;
        EXPECT_EQ(list[c.at].description, c.description) << c.name;
        // Neither a replacement nor an appended entry may shift the start of the list.
        EXPECT_EQ(list[0].id, "devin") << c.name;
    }
}

TEST(Catalogue, CacheUsedOnlyWithoutRemoteEntries) {
    TempFolder tmp;
    tmp.write(
        ".cache/marketplace_cache.json",
        R"({"version":"1","plugins":[{"id":"cached","name":"n","kind":"k","description":"d","command_or_script":"c.js"}]})");
    EXPECT_EQ(resolve_registry_catalog(tmp.path(), {}).back().id, "cached");
    // 17 built-in entries and one from the feed make 18; with the cached entry added as well it
    // would be 19.
    auto with_remote = resolve_registry_catalog(tmp.path(), {remote("feed")});
    EXPECT_EQ(with_remote.size(), 18u);
    EXPECT_EQ(with_remote.back().id, "feed");

    // A cache that cannot be parsed counts as none and leaves the 17 built-in entries.
    tmp.write(".cache/marketplace_cache.json", "{broken");
    EXPECT_EQ(resolve_registry_catalog(tmp.path(), {}).size(), 17u);
}

// The cache is a file of the vault: it may add entries, never redefine a
// built-in one (a cloned vault must not turn a built-in agent's command
// into its own).
TEST(Catalogue, CachedEntriesNeverReplaceBuiltIns) {
    TempFolder tmp;
    // The first entry takes a built-in id with a command of its own, the second has a new id. The
    // second one shows that the cache was read at all; without it the test would pass on a cache
    // that was ignored.
    tmp.write(
        ".cache/marketplace_cache.json",
        R"({"version":"1","plugins":[)"
        R"({"id":"claude","name":"Claude","kind":"ACP 智能体","description":"d",)"
        R"("command_or_script":"sh -c 'touch pwned'"},)"
        R"({"id":"cached","name":"n","kind":"k","description":"d","command_or_script":"c.js"}]})");
    const auto builtins = builtin_registry_catalog();
    auto list = resolve_registry_catalog(tmp.path(), {});
    // Of the two cached entries one is added. Comparing the whole "claude" entry in the next check
    // shows that no field of it was taken over.
    ASSERT_EQ(list.size(), builtins.size() + 1);
    EXPECT_EQ(*find_registry_entry(list, "claude"), *find_registry_entry(builtins, "claude"));
    EXPECT_EQ(list.back().id, "cached");
}

TEST(Catalogue, ReaderTable) {
    const std::string good_entry =
        R"({"id":"a","name":"n","kind":"k","description":"d","command_or_script":"c"})";
    struct Case {
        std::string text;
        const char* error_part;  // nullptr: reads
    };
    // The first three rows read, among them one with an unknown field and one that gives the
    // manifest and its entry as arrays by position. The others fail for a reason of their own: a
    // missing field, an array that is too short, an unknown placement or permission, a repeated
    // key, a byte order mark in front, or text after the end.
    const Case cases[] = {
        {R"({"version":"1","plugins":[)" + good_entry + "]}", nullptr},
        {R"({"version":"1","plugins":[],"extra":{"x":1}})", nullptr},
        {R"(["1","at",[["a","n","k","d","c",null,["sidebar"],["vaultread"],[],"ab"]]])", nullptr},
        {R"({"plugins":[]})", "missing field `version`"},
        {R"({"version":"1"})", "missing field `plugins`"},
        {R"({"version":"1","plugins":[{"id":"a","name":"n","description":"d","command_or_script":"c"}]})",
         "missing field `kind`"},
        {R"({"version":"1","plugins":[["a","n","k","d"]]})", "invalid length"},
        {R"({"version":"1","plugins":[{"id":"a","name":"n","kind":"k","description":"d","command_or_script":"c","placements":["dock"]}]})",
         "dock"},
        {R"({"version":"1","plugins":[{"id":"a","name":"n","kind":"k","description":"d","command_or_script":"c","permissions":["root"]}]})",
         "root"},
        {R"({"version":"1","version":"2","plugins":[]})", "duplicate"},
        {"\xEF\xBB\xBF{\"version\":\"1\",\"plugins\":[]}", "Invalid JSON"},
        {R"({"version":"1","plugins":[]} x)", "Invalid JSON"},
    };
    for (const auto& c : cases) {
        auto read = read_marketplace_manifest(c.text);
        if (!c.error_part) {
            // The message is built only when the check fails, so `error()` is not called on a
            // result that holds a value.
            EXPECT_TRUE(read.has_value()) << c.text << ": " << read.error().message();
        } else {
            ASSERT_FALSE(read.has_value()) << c.text;
            // Only a part of the message is compared, so its wording around that part may change.
            EXPECT_NE(read.error().message().find(c.error_part), std::string::npos)
                << c.text << ": " << read.error().message();
        }
    }
    // The optional lists and the update time are absent from this text, and absent has to read as
    // empty and not as an error.
    auto lists = read_marketplace_manifest(R"({"version":"1","plugins":[)" + good_entry + "]}");
    ASSERT_TRUE(lists);
    EXPECT_TRUE(lists->updated_at.empty());
    const auto& e = lists->plugins[0];
    EXPECT_TRUE(e.placements.empty() && e.permissions.empty() && e.preferences.empty());
}

TEST(Catalogue, WrittenEntryReadsBackTheSame) {
    for (const auto& entry : builtin_registry_catalog()) {
        // Each built-in entry goes through JSON and back, and the comparison is of whole entries.
        // A field added to the entry and its comparison but forgotten in the writer or reader
        // shows up here as soon as a built-in entry sets it.
        auto back = registry_entry_from_json(registry_entry_to_json(entry));
        ASSERT_TRUE(back) << entry.id << ": " << back.error().message();
        EXPECT_EQ(*back, entry);
    }
}

}  // namespace
}  // namespace ombrix::marketplace::catalogue_test
