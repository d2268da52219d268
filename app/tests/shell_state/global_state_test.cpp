/*
 * Exercises the per-user state file from its path under a home directory through load, record,
 * remove and save. Each fixture test gets its own temporary home, so what one test writes cannot
 * reach another. Most tests change the state through its methods, then compare the object in
 * memory with the text on disk or with a second load. The remaining tests cover input that cannot
 * be read or written, and the titles built for recent folders.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "shell_state/global_state.hpp"
#include "temp_dir.hpp"

namespace ombrix::app::global_state_test {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

class GlobalStateTest : public ::testing::Test {
protected:
    TempDir home;
    // Built from home, so it must stay declared after it: members are initialised in declaration
    // order.
    std::optional<fs::path> file = config_path(home.path());

    // The folder is created first because fs::canonical fails on a missing path. Returning the
    // canonical form lets tests compare directly with what record_vault stores, even when the
    // temporary directory is reached through a link.
    fs::path make_vault(const std::string& name) {
        fs::path dir = home.path() / "vaults" / name;
        fs::create_directories(dir);
        return fs::canonical(dir);
    }
};

TEST_F(GlobalStateTest, NoFileGivesDefaultsAndTheFirstRecordCreatesIt) {
    EXPECT_EQ(*file, home.path() / ".ombrix" / "global_state.json");
    OmbrixGlobalState state = OmbrixGlobalState::load(file);
    EXPECT_EQ(state, OmbrixGlobalState{});
    EXPECT_TRUE(state.auto_update_enabled);
    EXPECT_EQ(state.update_feed_url, default_update_feed_url());
    EXPECT_EQ(default_update_feed_url().size(), 39u);
    EXPECT_TRUE(default_update_feed_url().starts_with("https://"));
    EXPECT_TRUE(default_update_feed_url().ends_with("/latest.json"));

    fs::path vault = make_vault("a");
    state.record_vault(file, vault);
    // Doubled braces are fmt escapes for single ones, and {0} puts the same vault in both places.
    // The comparison fixes key order, indentation, a null locale and the absence of a final
    // newline.
    std::string expected = fmt::format(
        "{{\n  \"last_vault\": \"{0}\",\n  \"recent_vaults\": [\n    \"{0}\"\n  ],\n"
        "  \"locale\": null,\n  \"auto_update_enabled\": true,\n"
        "  \"update_feed_url\": \"https://releases.ombrix.app/latest.json\"\n}}",
        vault.string());
    EXPECT_EQ(read_file(*file), expected);
    EXPECT_EQ(OmbrixGlobalState::load(file), state);
}

TEST_F(GlobalStateTest, RoundTripsByteForByte) {
    const std::string text =
        "{\n  \"last_vault\": \"/nowhere/v\",\n  \"recent_vaults\": [],\n  \"locale\": \"en-US\",\n"
        "  \"auto_update_enabled\": false,\n  \"update_feed_url\": "
        "\"https://example.test/f.json\"\n}";
    // Parsing alone keeps /nowhere/v as last_vault, and the text has to come back unchanged,
    // including the non-default values.
    auto state = OmbrixGlobalState::from_json_text(text);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->to_json_text(), text);
}

TEST_F(GlobalStateTest, MissingKeysTakeDefaults) {
    write_file(*file, R"({"last_vault": "/gone", "extra": {"x": [1]}})");
    OmbrixGlobalState state = OmbrixGlobalState::load(file);
    // A last_vault that names a missing folder survives loading, unlike entries of recent_vaults.
    EXPECT_EQ(state.last_vault, fs::path("/gone"));
    EXPECT_TRUE(state.recent_vaults.empty());
    EXPECT_FALSE(state.locale);
    EXPECT_TRUE(state.auto_update_enabled);
    EXPECT_EQ(state.update_feed_url, default_update_feed_url());

    // The state may also be an array, read by position: last_vault, recent_vaults, locale. The two
    // values left off the end take defaults, and " en " is trimmed and mapped to en-US. A sixth
    // element is one more than there are fields, so the document is refused.
    auto array = OmbrixGlobalState::from_json_text(R"([null, [], " en "])");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->locale, Locale::from_code("en-US"));
    EXPECT_FALSE(OmbrixGlobalState::from_json_text(R"([null, [], null, true, "u", 6])"));
}

TEST_F(GlobalStateTest, DeletedRecentFolderDisappearsOnLoad) {
    fs::path a = make_vault("a");
    fs::path b = make_vault("b");
    OmbrixGlobalState state;
    state.record_vault(file, a);
    state.record_vault(file, b);
    fs::remove_all(a);
    OmbrixGlobalState loaded = OmbrixGlobalState::load(file);
    EXPECT_EQ(loaded.recent_vaults, (std::vector<fs::path>{b}));
    // The filtering happens in memory: the file still names the deleted folder after the load.
    EXPECT_NE(read_file(*file).find(a.string()), std::string::npos);
}

TEST_F(GlobalStateTest, RecordVaultCanonicalisesExistingPaths) {
    fs::path vault = make_vault("rel");
    fs::path relative = fs::relative(vault / "sub" / "..", fs::current_path());
    fs::create_directories(vault / "sub");
    OmbrixGlobalState state;
    // The path handed over is relative to the working directory, yet the stored one must be the
    // absolute canonical path.
    state.record_vault(file, relative);
    EXPECT_EQ(state.last_vault, vault);
    state.record_vault(file, "does/not/exist");
    // A path that does not exist cannot be made canonical, so it is stored as given and still
    // counts as a second recent entry.
    EXPECT_EQ(state.last_vault, fs::path("does/not/exist"));
    EXPECT_EQ(state.recent_vaults.size(), 2u);
}

TEST_F(GlobalStateTest, RecordVaultOrderAndLimit) {
    OmbrixGlobalState state;
    std::vector<fs::path> vaults;
    // Sixteen folders are one more than the list holds, so the last record has to push one out.
    for (int i = 0; i < 16; ++i) vaults.push_back(make_vault(fmt::format("v{}", i)));
    for (int i = 0; i < 5; ++i) state.record_vault(file, vaults[i]);
    // v2 is third from the head (v4, v3, v2): it moves to the head.
    state.record_vault(file, vaults[2] / "");
    // The path was recorded with a trailing slash and still matched the stored v2, so the entry
    // moved and no sixth one appeared.
    EXPECT_EQ(state.recent_vaults.size(), 5u);
    EXPECT_EQ(state.recent_vaults[0], vaults[2]);
    EXPECT_EQ(state.recent_vaults[1], vaults[4]);
    // The list is v2, v4, v3, v1, v0 here. Adding v5 to v15 makes 16 entries, and the cut to 15
    // drops v0 from the tail.
    for (int i = 5; i < 16; ++i) state.record_vault(file, vaults[i]);
    ASSERT_EQ(state.recent_vaults.size(), 15u);
    EXPECT_EQ(state.recent_vaults.front(), vaults[15]);
    EXPECT_EQ(std::count(state.recent_vaults.begin(), state.recent_vaults.end(), vaults[0]), 0);
    EXPECT_EQ(OmbrixGlobalState::load(file).recent_vaults, state.recent_vaults);
}

TEST_F(GlobalStateTest, RemoveVaultMovesLastVaultOn) {
    fs::path a = make_vault("a"), b = make_vault("b");
    OmbrixGlobalState state;
    state.record_vault(file, a);
    state.record_vault(file, b);
    // The extra slashes show that the argument is normalised before it is matched. Since b was
    // also last_vault, that moves on to a, the head of what remains.
    state.remove_vault(file, fs::path(fmt::format("{}//", b.string())));
    EXPECT_EQ(state.last_vault, a);
    EXPECT_EQ(state.recent_vaults, (std::vector<fs::path>{a}));
    state.remove_vault(file, a);
    EXPECT_FALSE(state.last_vault);
    EXPECT_EQ(OmbrixGlobalState::load(file), state);
}

TEST_F(GlobalStateTest, InvalidFilesGiveDefaultsAndAreKeptAside) {
    // In order: wrong element type, repeated key, three wrong value types, text after the
    // document, a cut-off document, an array with a wrong first value, a byte that is not UTF-8,
    // and nesting 200 deep. The last is balanced and sits under an unknown key, so its depth alone
    // refuses it.
    const std::string cases[] = {
        R"({"recent_vaults": [1]})",
        R"({"locale": "en", "locale": "zh"})",
        R"({"auto_update_enabled": "yes"})",
        R"({"last_vault": 5})",
        R"({"update_feed_url": null})",
        R"({"locale": "en"} trailing)",
        R"({"locale": )",
        "[true]",
        "{\"locale\": \"\xff\"}",
        fmt::format("{{\"x\": {}{}}}", std::string(200, '['), std::string(200, ']')),
    };
    // One name serves for the whole loop, so every pass after the first must overwrite the copy
    // left by the previous one.
    fs::path kept = file->string() + ".invalid";
    for (const auto& text : cases) {
        write_file(*file, text);
        OmbrixGlobalState state = OmbrixGlobalState::load(file);
        EXPECT_EQ(state, OmbrixGlobalState{}) << text;
        EXPECT_EQ(read_file(kept), text) << "the newest bad file replaces the older copy";
        EXPECT_EQ(read_file(*file), text) << "loading never rewrites the file";
    }
}

TEST_F(GlobalStateTest, NoHomeMeansNoFile) {
    EXPECT_FALSE(config_path(std::nullopt));
    OmbrixGlobalState state = OmbrixGlobalState::load(std::nullopt);
    // Without a file the record changes the state in memory and creates nothing under the home.
    state.record_vault(std::nullopt, make_vault("x"));
    EXPECT_FALSE(fs::exists(home.path() / ".ombrix"));
}

TEST_F(GlobalStateTest, PathsThatAreNotUtf8AreNotWritten) {
    OmbrixGlobalState state;
    // Pushed straight into the field because the byte \xff cannot appear in UTF-8 text.
    // Serialising then gives no value, and save leaves the disk alone instead of writing a damaged
    // file.
    state.recent_vaults.push_back("/bad\xff");
    EXPECT_FALSE(state.to_json_text());
    state.save(file);
    EXPECT_FALSE(fs::exists(*file));
}

TEST(FormatRecentVaultTitle, NamesAndParents) {
    // Each row is path, expected name, expected parent. A trailing slash or dot is skipped, while
    // a root or a final ".." has no usable name and shows the whole path. The invalid byte becomes
    // U+FFFD, which is EF BF BD in UTF-8.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/home/me/Notes", "Notes", "me"},
        {"/home/me/Notes/", "Notes", "me"},
        {"/Notes", "Notes", ""},
        {"/", "/", ""},
        {"Notes", "Notes", ""},
        {"/a/..", "/a/..", "a"},
        {"/a/b/.", "b", "a"},
        {"/x/bad\xff", "bad\xEF\xBF\xBD", "x"},
    };
    for (auto [path, name, parent] : cases) {
        auto [n, p] = format_recent_vault_title(path);
        EXPECT_EQ(n, name) << path;
        EXPECT_EQ(p, parent) << path;
    }
}

}  // namespace
}  // namespace ombrix::app::global_state_test
