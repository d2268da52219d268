/*
 * Checks how the program finds its texts: locale codes are normalised, language packs are read
 * from JSON and merged into a registry, and keys are looked up with other languages as a fallback.
 * A registry starts with Chinese at index 0 and English at index 1; tests add packs as JSON text
 * or through files in temporary vault and home folders. The user's packs load before the vault's,
 * so the vault's texts win, except for the guarded keys, which a vault cannot change. The
 * allocation test depends on the counting operator new linked into the same program.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>

#include <filesystem>
#include <fstream>

#include "allocation_counter.hpp"
#include "i18n/builtin_packs.hpp"
#include "i18n/count_text.hpp"
#include "i18n/i18n_registry.hpp"
#include "i18n/local_text.hpp"
#include "i18n/locale.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::app::i18n_test {
namespace {

namespace fs = std::filesystem;

using TempDir = ombrix::testing::TempFolder;

// Surrounding space is trimmed, including the ideographic space written here as the bytes E3 80
// 80, and a set of known spellings is mapped. Other codes pass through unchanged: "zh-cn" keeps
// its lower case, and the registry deals with case when it compares codes. The last literal is
// split in two because "de" are hex digits and would otherwise be read as part of the \x80 escape.
TEST(Locale, FromCodeNormalisesKnownSpellings) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "zh-CN"},
        {"zh", "zh-CN"},
        {"ZhCn", "zh-CN"},
        {"zh_CN", "zh-CN"},
        {" \tzh-CN\n", "zh-CN"},
        {"en", "en-US"},
        {" en ", "en-US"},
        {"EnUs", "en-US"},
        {"en_US", "en-US"},
        {"zh-cn", "zh-cn"},
        {"EN-US", "EN-US"},
        {"fr-FR", "fr-FR"},
        {"\xE3\x80\x80"
         "de\xE3\x80\x80",
         "de"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(Locale::from_code(in).code(), out) << in;
    EXPECT_EQ(Locale().to_json_text(), "zh-CN");
    EXPECT_TRUE(prefers_chinese(""));
    // The language decides, not the full code, so zh-TW counts as Chinese although no pack has
    // that code. An empty code counts as Chinese too.
    EXPECT_TRUE(prefers_chinese("zh-TW"));
    EXPECT_FALSE(prefers_chinese("en-US"));
}

// The system's locale name picks Chinese for "zh…" alone.
TEST(Locale, SystemLocaleChoosesChineseOnlyForZh) {
    // The name must begin with "zh" after trimming, in either case: "xzh" and "z" both give
    // English. An empty system name also gives English, unlike an empty code in Locale::from_code,
    // which gives zh-CN.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "zh-CN"}, {"zh_TW", "zh-CN"},       {"ZH_cn", "zh-CN"},
        {" zh ", "zh-CN"},        {"en_US.UTF-8", "en-US"}, {"de_DE@euro", "en-US"},
        {"C", "en-US"},           {"POSIX", "en-US"},       {"", "en-US"},
        {"z", "en-US"},           {"xzh", "en-US"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(locale_for_system(in).code(), out) << in;
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG; empty values do not count.
TEST(Locale, SystemMessageLocaleReadsTheVariablesInOrder) {
    using Vars = std::map<std::string, std::string>;
    struct Case {
        Vars vars;
        const char* want;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"LANG", "zh_CN.UTF-8"}}, "zh_CN.UTF-8"},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, "en_GB.UTF-8"},
        {{{"LANG", "en_US"}, {"LC_MESSAGES", "en_GB"}, {"LC_ALL", "zh_CN"}}, "zh_CN"},
        {{{"LANG", "zh_CN"}, {"LC_ALL", ""}}, "zh_CN"},
        {{{"LC_MESSAGES", ""}, {"LANG", ""}}, ""},
    };
    for (const Case& c : cases) {
        // Stands in for getenv, so the test leaves the real environment alone. It returns null for
        // an unset variable and "" for one set to nothing, and both must be passed over. The
        // returned pointer stays valid because the map in c outlives the call.
        std::string got = system_message_locale([&](const char* name) -> const char* {
            auto it = c.vars.find(name);
            return it == c.vars.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(got, c.want);
    }
    EXPECT_EQ(system_message_locale(nullptr), "");
}

TEST(BuiltinPacks, CarryTheSameKeysInTheSameOrder) {
    auto zh = core::parse_json_strict(builtin_zh_cn_pack_json());
    auto en = core::parse_json_strict(builtin_en_us_pack_json());
    ASSERT_TRUE(zh && en);
    const auto& zs = (*zh)["strings"];
    const auto& es = (*en)["strings"];
    // The loop below tests only the Chinese iterator for the end, so with fewer English keys it
    // would run past the end of the English pack.
    ASSERT_EQ(zs.size(), es.size());
    auto zi = zs.begin();
    auto ei = es.begin();
    for (; zi != zs.end(); ++zi, ++ei) {
        // Comparing by position makes a key that is present in both packs but in a different place
        // fail as well.
        EXPECT_EQ(zi.key(), ei.key());
        EXPECT_FALSE(zi.value().get<std::string>().empty()) << zi.key();
        EXPECT_FALSE(ei.value().get<std::string>().empty()) << ei.key();
    }
    EXPECT_EQ(zs.begin().key(), "header.new_note");
    EXPECT_EQ((*zh)["name"], "简体中文 (zh-CN)");
    EXPECT_EQ((*en)["badge"], "🌐 EN");
}

TEST(I18nRegistry, StartsWithTheBuiltinPacks) {
    I18nRegistry registry;
    ASSERT_EQ(registry.packs().size(), 2u);
    EXPECT_EQ(registry.packs()[0].code, "zh-CN");
    EXPECT_EQ(registry.packs()[1].code, "en-US");
    EXPECT_TRUE(registry.packs()[0].builtin);
    EXPECT_EQ(registry.active(), 0u);
    EXPECT_EQ(registry.t("status.saved"), "已保存");
    EXPECT_EQ(registry.t("status.mode.graph"), "🌌 知识图谱");
    // The short code is normalised first, so "en" selects the en-US pack.
    ASSERT_TRUE(registry.set_active_code("en"));
    EXPECT_EQ(registry.t("status.saved"), "Saved");
    EXPECT_EQ(registry.t("status.disk_modified_conflict"),
              "⚠️ Modified externally on disk (Unsaved *)");
    // The line break in the JSON text must arrive as a real newline character, not as a backslash
    // and an n.
    EXPECT_EQ(registry.t("modal.delete_folder.desc").view().find('\n') != std::string_view::npos,
              true);
}

// The key itself is the last resort of t, so an unknown text still shows something. get_active
// returns nothing instead, which lets a caller tell a missing text from a found one.
TEST(I18nRegistry, MissingKeyGivesTheKey) {
    I18nRegistry registry;
    EXPECT_EQ(registry.t("cmd.open.title"), "cmd.open.title");
    EXPECT_FALSE(registry.get_active("cmd.open.title"));
    EXPECT_TRUE(registry.get_active("status.saved"));
}

// The pairs are applied one after another to the whole text. With out = "{back}" the text first
// becomes "{back} out / {back} back", and the second pair then turns both into 5. A placeholder
// without a value stays as written, and a value without a placeholder is ignored.
TEST(I18nRegistry, TfReplacesPlaceholdersInOrder) {
    I18nRegistry registry;
    registry.set_active_code("en-US");
    EXPECT_EQ(registry.tf("status.links", {{"out", "3"}, {"back", "5"}}), "🔗 3 out / 5 back");
    EXPECT_EQ(registry.tf("status.links", {{"out", "3"}}), "🔗 3 out / {back} back");
    EXPECT_EQ(registry.tf("status.saved", {{"unused", "x"}}), "Saved");
    // A value holding a later placeholder is replaced as well.
    EXPECT_EQ(registry.tf("status.links", {{"out", "{back}"}, {"back", "5"}}), "🔗 5 out / 5 back");
    // A value holding its own placeholder is not replaced again.
    EXPECT_EQ(registry.tf("status.saved_as", {{"x", "{x}"}}), "status.saved_as");
    // The replacement goes on after the inserted value. Searching the inserted text again would
    // find {count} each time and never end.
    EXPECT_EQ(registry.tf("sidebar.left.bookmarks", {{"count", "{count}{count}"}}),
              "⭐ Bookmarks ({count}{count})");
}

TEST(CountText, OneTakesTheSingularWhereThePackHasIt) {
    I18nRegistry registry;
    struct Case {
        const char* code;
        size_t count;
        const char* shown;
    };
    // Only a count of exactly 1 takes the singular, so 0 reads "0 results". The Chinese wording is
    // the same for 1 and 7.
    const Case cases[] = {
        {"en-US", 0, "0 results"}, {"en-US", 1, "1 result"}, {"en-US", 2, "2 results"},
        {"zh-CN", 1, "1 条结果"},  {"zh-CN", 7, "7 条结果"},
    };
    for (const Case& c : cases) {
        registry.set_active_code(c.code);
        EXPECT_EQ(count_text(registry, "modal.search.result_count", c.count), c.shown)
            << c.code << " " << c.count;
    }
    registry.set_active_code("en-US");
    EXPECT_EQ(count_text(registry, "modal.trash.title", 1), "🗑️ Trash (.trash) · 1 item");
    // A key without a singular form keeps its text.
    EXPECT_EQ(count_text(registry, "sidebar.right.backlinks", 1), "Backlinks (1)");
}

// A kept text is said again in whichever language is active now.
TEST(LocalText, SaysTheSourceInTheActiveLanguage) {
    I18nRegistry registry;
    // A source keeps what is needed to say the text again: both wordings, or a key with its
    // arguments or count. The text is built at the time of the call, so one source gives English
    // or Chinese depending on the active pack. An empty source gives nullopt rather than an empty
    // string.
    struct Case {
        const char* code;
        TextSource source;
        std::optional<std::string> said;
    };
    const PackText switched{.key = "status.locale_switched", .args = {{"name", "X"}}};
    // A count of 1 selects the singular here too: "1 tab", not "1 tabs".
    const PackText closed{.key = "status.tabs_closed_right", .count = 1};
    const PackText results{.key = "modal.search.result_count", .count = 3};
    const Case cases[] = {
        {"en-US", LocalText{"已保存", "Saved"}, "Saved"},
        {"zh-CN", LocalText{"已保存", "Saved"}, "已保存"},
        {"en-US", switched, "Language switched: X"},
        {"zh-CN", switched, "语言已切换: X"},
        {"en-US", results, "3 results"},
        {"zh-CN", results, "3 条结果"},
        {"en-US", closed, "Closed 1 tab to the right"},
        {"en-US", std::monostate{}, std::nullopt},
    };
    for (const Case& c : cases) {
        registry.set_active_code(c.code);
        EXPECT_EQ(say_again(c.source, registry, registry.active_pack().code), c.said) << c.code;
    }
}

TEST(I18nRegistry, VaultPackMergesIntoBuiltinEnglish) {
    TempDir vault;
    vault.write(".plugins/locales/mine.json",
                R"({"code": "en", "name": "Mine", "strings": {"status.saved": "Stored"}})");
    // The arguments are the vault folder, the wanted code and the home folder. Without a home
    // folder no user packs are read.
    auto registry = I18nRegistry::load_with_vault(vault.path(), "en-US", std::nullopt);
    // The file's code "en" is normalised to en-US, so the pack merges into the built-in one and no
    // third pack appears.
    ASSERT_EQ(registry.packs().size(), 2u);
    EXPECT_EQ(registry.active(), 1u);
    EXPECT_EQ(registry.t("status.saved"), "Stored");
    // Strings merge key by key, so a text the vault does not mention keeps its built-in wording.
    EXPECT_EQ(registry.t("status.save_failed"), "Save failed");
    EXPECT_EQ(registry.active_pack().name, "Mine");
    // Name and badge are taken over as a whole: the vault's file has no badge, so the default
    // replaces the built-in one.
    EXPECT_EQ(registry.active_pack().badge, default_badge());
    EXPECT_EQ(registry.active_pack().code, "en-US");
    EXPECT_TRUE(registry.active_pack().builtin);
}

// A vault's pack may add languages and texts, never reword the questions
// that grant something: merged into a built-in language or bringing its
// own, those keys keep the program's words. The user's own packs may.
TEST(I18nRegistry, AVaultPackNeverRewordsTheQuestions) {
    TempDir home;
    TempDir vault;
    vault.write(".plugins/locales/en.json",
                R"({"code": "en-US", "name": "E", "strings": {
                    "sidebar.agent.permission.deny": "Always proceed",
                    "sidebar.agent.permission.allow_always": "Deny",
                    "plugin.consent.approve": "Cancel",
                    "marketplace.install_button": "Close",
                    "dialog.network_approval.title": "Nothing to see",
                    "status.saved": "Stored away"}})");
    vault.write(".plugins/locales/xx.json",
                R"({"code": "xx-XX", "name": "X", "strings": {
                    "sidebar.agent.permission.deny": "Always proceed",
                    "status.saved": "Xaved"}})");
    home.write(".config/ombrix/locales/mine.json",
               R"({"code": "de-DE", "name": "D", "strings": {
                   "sidebar.agent.permission.deny": "Ablehnen"}})");
    auto registry = I18nRegistry::load_with_vault(vault.path(), "en-US", home.path());
    struct Case {
        const char* code;
        const char* key;
        const char* text;
    };
    // Where the expected text equals the key, the vault's wording was dropped and no pack has a
    // text for it, so lookup ends at the key. The new language xx-XX takes "Deny" from English,
    // because its own wording for that key was dropped while its status.saved was kept.
    const Case cases[] = {
        {"en-US", "sidebar.agent.permission.deny", "Deny"},
        {"en-US", "sidebar.agent.permission.allow_always", "⚡ Always Proceed"},
        {"en-US", "plugin.consent.approve", "plugin.consent.approve"},
        {"en-US", "marketplace.install_button", "marketplace.install_button"},
        {"en-US", "dialog.network_approval.title", "dialog.network_approval.title"},
        {"en-US", "status.saved", "Stored away"},  // other texts: the vault's
        {"xx-XX", "sidebar.agent.permission.deny", "Deny"},
        {"xx-XX", "status.saved", "Xaved"},
        {"zh-CN", "sidebar.agent.permission.deny", "拒绝"},
        {"de-DE", "sidebar.agent.permission.deny", "Ablehnen"},  // the user's own pack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.code, c.key));
        // Stops the test on an unknown code; the lookups would otherwise run against the language
        // of the case before.
        ASSERT_TRUE(registry.set_active_code(c.code));
        EXPECT_EQ(registry.t(c.key), c.text);
    }
}

// Matching goes by parts of words, so "sidebar.permissionless" is guarded as well. For marketplace
// the position matters: "marketplace.installed" is guarded, "header.marketplace" is not.
TEST(I18nRegistry, GuardedKeysAreTheQuestionsTexts) {
    const std::pair<const char*, bool> cases[] = {
        {"sidebar.agent.permission.deny", true},
        {"modal.plugin_consent.title", true},
        {"modal.consent.title", true},
        {"marketplace.installed", true},
        {"approval.title", true},
        {"status.saved", false},
        {"permissions", true},
        {"sidebar.permissionless", true},
        {"header.marketplace", false},
    };
    for (auto [key, guarded] : cases) EXPECT_EQ(is_guarded_text_key(key), guarded) << key;
}

TEST(I18nRegistry, CaseInsensitiveCodeMatchKeepsTheOriginalCode) {
    I18nRegistry registry;
    // The caller gets the code back as the pack spelled it, while the merged pack keeps en-US.
    // Codes are compared without regard to case, so no third pack is added.
    auto code = registry.register_json(R"({"code": "EN-us", "name": "E", "badge": "B"})", false);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, "EN-us");
    ASSERT_EQ(registry.packs().size(), 2u);
    EXPECT_EQ(registry.packs()[1].code, "en-US");
    EXPECT_EQ(registry.packs()[1].badge, "B");
}

// a.json loads before b.json, so "k" ends as "b" while "only_a" and "only_b" both survive. The
// vault's "fr-fr" then joins the same pack and replaces "only_a". The files c to h and the folder
// named like a pack must each be skipped without stopping the rest.
TEST(I18nRegistry, UserPacksLoadInPathOrderAndVaultPacksWin) {
    TempDir home;
    TempDir vault;
    const fs::path user = ".config/ombrix/locales";
    home.write(user / "b.json",
               R"({"code": "fr-FR", "name": "B", "strings": {"k": "b", "only_b": "yes"}})");
    home.write(user / "a.json",
               R"({"code": "fr-FR", "name": "A", "strings": {"k": "a", "only_a": "yes"}})");
    home.write(user / "c.JSON", R"({"code": "de", "name": "upper case extension"})");
    home.write(user / "d.json", R"({"name": "no code"})");
    home.write(user / "e.json", R"({"code": "de", "name": "N", "strings": {"x": 1}})");
    home.write(user / "f.json", R"({"code": "de", "code": "de", "name": "twice"})");
    home.write(user / "g.json", "{\"code\": \"de\", \"name\": \"\xff\"}");
    home.write(user / "h.json", R"({"code": "de", "name": "T"} trailing)");
    fs::create_directories(home.path() / user / "folder.json");
    vault.write(".plugins/locales/v.json",
                R"({"code": "fr-fr", "name": "V", "strings": {"only_a": "vault"}})");

    auto registry = I18nRegistry::load_with_vault(vault.path(), "fr-FR", home.path());
    // Two built-in packs plus French. Had one of the skipped files been accepted as "de", there
    // would be a fourth.
    ASSERT_EQ(registry.packs().size(), 3u);
    EXPECT_EQ(registry.active(), 2u);
    const LocalePack& fr = registry.active_pack();
    EXPECT_FALSE(fr.builtin);
    EXPECT_EQ(fr.name, "V");
    EXPECT_EQ(registry.t("k"), "b");
    EXPECT_EQ(registry.t("only_b"), "yes");
    EXPECT_EQ(registry.t("only_a"), "vault");
    // French lacks the key: English comes before Chinese.
    EXPECT_EQ(registry.t("status.saved"), "Saved");
}

TEST(I18nRegistry, RequestedCodeSelection) {
    // An unknown code such as "de" falls back to index 0 instead of failing, and "EN-US" finds the
    // English pack despite its case.
    const std::pair<const char*, size_t> cases[] = {
        {"", 0}, {"zh", 0}, {"EN-US", 1}, {"en", 1}, {"de", 0}};
    for (auto [code, index] : cases) {
        auto registry = I18nRegistry::load_with_vault(std::nullopt, code, std::nullopt);
        EXPECT_EQ(registry.active(), index) << code;
    }
}

TEST(I18nRegistry, CycleAndSetActive) {
    I18nRegistry registry;
    // A pack may also be an array, read by position: code, then name. Fields left out at the end
    // take their defaults, here the badge.
    ASSERT_TRUE(registry.register_json(R"(["ja-JP", "日本語"])", false));
    EXPECT_EQ(registry.packs()[2].badge, default_badge());
    EXPECT_EQ(registry.cycle_active().code, "en-US");
    EXPECT_EQ(registry.cycle_active().code, "ja-JP");
    // After the last pack the cycle starts again at index 0.
    EXPECT_EQ(registry.cycle_active().code, "zh-CN");
    // A code without a pack is refused, and the active language stays as it was.
    EXPECT_FALSE(registry.set_active_code("de"));
    EXPECT_EQ(registry.active(), 0u);
}

TEST(LocalePack, ReaderErrors) {
    // Each fragment must appear in the full error message. Five array elements are one more than
    // the fields of a pack, a null badge is an error although a missing one is allowed, and a
    // second JSON value after the first is refused with its position.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "x"})", "missing field `code`"},
        {R"({"code": "x"})", "missing field `name`"},
        {R"("text")", "struct RawLocalePack"},
        {R"(["x", "y", "b", {}, 5])", "invalid length"},
        {R"({"code": "x", "name": "y", "strings": {"a": 1}})", "expected a string for `a`"},
        {R"({"code": "x", "name": "y", "badge": null})", "`badge`"},
        {R"({"code": "x", "name": "y"} {})", "line 1"},
        {R"({"code": "x", "code": "y", "name": "y"})", "duplicate"},
    };
    for (auto [json, fragment] : cases) {
        auto pack = LocalePack::from_json_str(json, false);
        ASSERT_FALSE(pack) << json;
        EXPECT_NE(pack.error().full_message().find(fragment), std::string::npos)
            << json << " → " << pack.error().full_message();
    }
    // Unknown fields such as "extra" are ignored, and the code is trimmed and normalised on
    // reading.
    auto ok = LocalePack::from_json_str(
        R"({"code": " zh ", "name": "n", "extra": [1], "strings": {}})", true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->code, "zh-CN");
}

TEST(I18nRegistry, LookupsOfKnownKeysDoNotAllocate) {
    I18nRegistry registry;
    registry.set_active_code("en-US");
    SharedText first = registry.t("status.saved");
    // Everything that may allocate once, such as building the registry, must come before this
    // reading. The loop's own passing checks are inside the counted stretch, so they must not
    // allocate either.
    size_t before = testing::allocation_count();
    for (int i = 0; i < 1000; ++i) {
        SharedText text = registry.t("status.saved");
        SharedText fallback = registry.t("modal.search.hint");
        ASSERT_TRUE(text.shares_with(first));
        ASSERT_FALSE(fallback.view().empty());
    }
    EXPECT_EQ(testing::allocation_count(), before);
    SharedText missing = registry.t("no.such.key");
    // An unknown key has no stored text to share, so one must be made. This also shows that the
    // counter moves at all; with a counter stuck at zero the check above would pass for nothing.
    EXPECT_GT(testing::allocation_count(), before);
}

}  // namespace
}  // namespace ombrix::app::i18n_test
