/*
 * Checks the per-vault state at three levels. The first tests convert between PersistedAppState
 * and JSON text in memory, fixing the exact output and which input is refused. The fixture tests
 * then load and write real files in a temporary vault, where a legacy file name is read as a
 * fallback and unusable files are copied aside. The last test covers the helpers that turn
 * workspace paths and tabs into the vault-relative lists the state stores.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "shell_state/persisted_state.hpp"
#include "shell_state/state_gather.hpp"
#include "temp_dir.hpp"

namespace ombrix::app::persisted_state_test {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The exact bytes a default state must produce: key order, two-space indent, floats with a decimal
// part even when whole, and no final newline. Changing a default or adding a field means changing
// this text too.
const char* const kDefaultText = R"({
  "theme_mode": "Dark",
  "theme_id": "catppuccin-mocha",
  "locale": "zh-CN",
  "preview_font_size": 15.0,
  "readable_line_width": true,
  "auto_save": true,
  "left_sidebar_open": true,
  "right_sidebar_open": true,
  "left_sidebar_width": 260.0,
  "right_sidebar_width": 280.0,
  "bookmarks": [],
  "recent_vaults": [],
  "last_active_file": null,
  "open_tabs": [],
  "pinned_tabs": [],
  "collapsed_folders": [],
  "is_editing": false,
  "split_preview": false,
  "right_panel_tab": "Links",
  "file_tree_sort_desc": false,
  "acp_command": "gemini --experimental-acp",
  "pane_layout": null
})";

// Gives nearly every field a value other than its default, so a field lost in either direction
// shows up. Calls must return equal states, because the round-trip test compares against a second
// call; the fixed number given to UuidGenerator is what makes the pane and tab ids repeat.
PersistedAppState sample_state() {
    PersistedAppState s;
    s.theme_mode = ThemeMode::Light;
    s.theme_id = "nord";
    s.locale = Locale::from_code("en");
    s.preview_font_size = 16.5f;
    s.left_sidebar_width = 301.25f;
    // 0.1 has no exact binary form, and widened to double this float is about 0.100000001. The
    // round-trip test expects plain 0.1 in the text, so the writer has to format at float
    // precision.
    s.right_sidebar_width = 0.1f;
    s.bookmarks = {"a.md", "中文/b.md"};
    s.recent_vaults = {"/v", "/w"};
    s.last_active_file = "a.md";
    s.open_tabs = {"a.md", "c.canvas"};
    s.pinned_tabs = {"c.canvas"};
    s.collapsed_folders = {"a", "a/c", "b"};
    s.is_editing = true;
    s.right_panel_tab = RightPanelTab::Calendar;
    // The inner quotes must be escaped on writing and restored on reading.
    s.acp_command = "agent --acp \"quoted\"";
    workspace::WorkspaceState ws(core::UuidGenerator(3));
    ws.active_pane_mut()->open_or_activate(workspace::TabItem::for_path(ws.ids(), "/v/a.md"));
    // A split with a file tab in one pane and a terminal in the other makes the exported layout
    // nested instead of a single pane.
    ws.split_active(workspace::SplitDirection::Vertical, workspace::TabItem::terminal(ws.ids()));
    s.pane_layout = ws.export_layout();
    return s;
}

TEST(PersistedAppState, DefaultsWriteTheExactText) {
    auto text = PersistedAppState{}.to_json_text();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, kDefaultText);
    auto back = PersistedAppState::from_json_text(kDefaultText);
    ASSERT_TRUE(back);
    // An empty locale is written as zh-CN and reads back as zh-CN.
    EXPECT_EQ(back->locale.code(), "zh-CN");
}

TEST(PersistedAppState, RoundTripsByteForByte) {
    auto text = sample_state().to_json_text();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"left_sidebar_width\": 301.25,"), std::string::npos);
    EXPECT_NE(text->find("\"right_sidebar_width\": 0.1,"), std::string::npos);
    auto back = PersistedAppState::from_json_text(*text);
    ASSERT_TRUE(back) << back.error().full_message();
    // Equality of the objects catches lost fields, and the text comparison after it catches output
    // that differs for equal states.
    EXPECT_EQ(*back, sample_state());
    EXPECT_EQ(back->to_json_text(), *text);
}

TEST(PersistedAppState, MissingKeysAndLocaleForms) {
    auto only = PersistedAppState::from_json_text(R"({"auto_save": false})");
    ASSERT_TRUE(only);
    PersistedAppState expected;
    expected.auto_save = false;
    EXPECT_EQ(*only, expected);
    // An absent locale key leaves the locale empty, which differs from an explicit empty string:
    // that one is read as zh-CN.
    EXPECT_TRUE(only->locale.empty());

    const std::pair<const char*, const char*> locales[] = {{R"({"locale": " en "})", "en-US"},
                                                           {R"({"locale": ""})", "zh-CN"},
                                                           {R"({"locale": "fr"})", "fr"}};
    for (auto [json, code] : locales) {
        auto state = PersistedAppState::from_json_text(json);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->locale.code(), code) << json;
    }

    // Enum values are also accepted as an object with the name as its one key and null as its
    // value. The whole number 17 is valid for a float field, and the unknown key x is ignored.
    auto wrapped = PersistedAppState::from_json_text(
        R"({"right_panel_tab": {"Tags": null}, "theme_mode": {"Light": null}, "preview_font_size": 17, "x": 1})");
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->right_panel_tab, RightPanelTab::Tags);
    EXPECT_EQ(wrapped->theme_mode, ThemeMode::Light);
    EXPECT_EQ(wrapped->preview_font_size, 17.0f);
}

TEST(PersistedAppState, InvalidDocuments) {
    // One fault per document, and each refuses the document as a whole instead of falling back to
    // a default for that field. Enum names are case-sensitive, so "dark" fails where "Dark" works.
    // The two width values fit a double but exceed the float limit of about 3.4e38.
    const char* cases[] = {
        R"({"right_panel_tab": "Graph"})",
        R"({"theme_mode": "dark"})",
        R"({"auto_save": false, "auto_save": true})",
        R"({"auto_save": "no"})",
        R"({"bookmarks": ["a", 1]})",
        R"({"last_active_file": 3})",
        R"({"locale": null})",
        R"({"preview_font_size": "15"})",
        // Past the float range: kept, it would be written back as null.
        R"({"right_sidebar_width": 3e99})",
        R"({"left_sidebar_width": -1e39})",
        R"({"auto_save": false} {})",
        R"({"auto_save": false)",
        R"("Dark")",
        // A duplicate key inside the layout is a broken document, not a
        // broken layout.
        R"({"pane_layout": {"active_pane_id": "x", "active_pane_id": "y"}})",
    };
    for (const char* text : cases) EXPECT_FALSE(PersistedAppState::from_json_text(text)) << text;
}

TEST(PersistedAppState, ARefusedLayoutDropsOnlyTheLayout) {
    // "nope" is not a valid pane id, so the layout is refused. The keys before and after it must
    // still be read, which is why the layout sits between them.
    auto state = PersistedAppState::from_json_text(
        R"({"auto_save": false, "pane_layout": {"center_panes": {"Pane": {"id": "nope", "items": [], "active_index": 0}}, "active_pane_id": "nope"}, "theme_id": "dracula"})");
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->auto_save);
    EXPECT_EQ(state->theme_id, "dracula");
    EXPECT_FALSE(state->pane_layout);

    // Nesting 300 deep is tolerated here because it is inside pane_layout: the value is dropped
    // and reading resumes behind it, as is_editing shows.
    std::string deep = "{\"pane_layout\": " + std::string(300, '[') + std::string(300, ']') +
                       ", \"is_editing\": true}";
    auto deep_state = PersistedAppState::from_json_text(deep);
    ASSERT_TRUE(deep_state);
    EXPECT_TRUE(deep_state->is_editing);
    EXPECT_FALSE(deep_state->pane_layout);

    // The same nesting under another key refuses the document.
    std::string deep_other =
        "{\"bookmarks\": " + std::string(300, '[') + std::string(300, ']') + "}";
    EXPECT_FALSE(PersistedAppState::from_json_text(deep_other));
}

class VaultStateTest : public ::testing::Test {
protected:
    TempDir vault;
    // Both paths are built from vault, which therefore has to be declared first.
    fs::path state_file = vault.path() / kStateFileName;
    fs::path legacy_file = vault.path() / kLegacyStateFileName;
};

TEST_F(VaultStateTest, NoFileGivesNothingAndWritingCreatesTheNewFile) {
    EXPECT_FALSE(load_persisted_state(vault.path()));
    ASSERT_TRUE(write_persisted_state(vault.path(), PersistedAppState{}));
    EXPECT_EQ(read_file(state_file), kDefaultText);
    EXPECT_FALSE(fs::exists(legacy_file));
    PersistedAppState expected;
    expected.locale = Locale::from_code("zh-CN");  // an empty locale is written as zh-CN
    EXPECT_EQ(load_persisted_state(vault.path()), expected);
}

TEST_F(VaultStateTest, LegacyFileIsReadWhenTheNewOneIsMissing) {
    write_file(legacy_file, R"({"theme_id": "nord"})");
    auto state = load_persisted_state(vault.path());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->theme_id, "nord");
    ASSERT_TRUE(write_persisted_state(vault.path(), *state));
    // Writing goes to the new name and leaves the legacy file as it was. From then on the new file
    // exists and is the one that is read.
    EXPECT_EQ(read_file(legacy_file), R"({"theme_id": "nord"})");
    EXPECT_TRUE(fs::exists(state_file));
}

TEST_F(VaultStateTest, AnInvalidNewFileDoesNotFallBackAndIsKeptAside) {
    write_file(legacy_file, R"({"theme_id": "nord"})");
    // Cut off after the comma, but still valid UTF-8. Being readable as text is what rules out the
    // legacy file, so the load gives nothing although a usable legacy state is there.
    write_file(state_file, R"({"theme_id": "dracula",)");
    EXPECT_FALSE(load_persisted_state(vault.path()));
    EXPECT_EQ(read_file(state_file.string() + ".invalid"), R"({"theme_id": "dracula",)");

    // A file that is not UTF-8 cannot be read as text: the legacy file is
    // used, and the unreadable one is still kept aside.
    write_file(state_file, "{\"theme_id\": \"\xff\"}");
    auto state = load_persisted_state(vault.path());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->theme_id, "nord");
    EXPECT_EQ(read_file(state_file.string() + ".invalid"), "{\"theme_id\": \"\xff\"}");
}

// 100 MB of "[" costs what it takes to see the nesting is too deep: the
// load runs in a child whose address space may grow by 48 MB only, and the
// program goes on with defaults, the file kept aside.
TEST_F(VaultStateTest, AHugeDeepStateFileIsRefusedCheaplyAndKeptAside) {
    // 100u << 20 is 104857600 bytes, each an opening bracket. They are valid UTF-8, so the legacy
    // file written below must not be used in place of this one.
    const std::string huge(100u << 20, '[');
    write_file(state_file, huge);
    write_file(legacy_file, R"({"theme_id": "nord"})");
    // The limit set below lasts for the life of a process, so it is applied in a child and the
    // test program keeps its own memory.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        // The first number in statm is the total size of the address space in pages. Measured
        // after the fork, it already includes the huge string, so the 48 MB on top is room for the
        // load alone, less than half of what holding the file would take.
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        limit.rlim_cur = limit.rlim_max =
            pages * static_cast<unsigned long>(::getpagesize()) + (48ul << 20);
        // _exit ends the child at once, without running exit handlers or flushing buffers
        // inherited from the parent. Every path in the child must end this way, or it would carry
        // on running the tests as a second copy.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        try {
            ::_exit(load_persisted_state(vault.path()) ? 1 : 0);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False when a signal ended the child, in which case there is no exit code to look at.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: state loaded, 2: out of memory, 3: no limit";
    EXPECT_EQ(fs::file_size(state_file.string() + ".invalid"), huge.size());
    EXPECT_EQ(fs::file_size(state_file), huge.size());  // the next save replaces it
}

TEST(StateGather, RelativeListsAndTabs) {
    const fs::path root = "/v";
    // A path below the root loses the root prefix, and one elsewhere gives no value, so the list
    // helpers leave it out.
    EXPECT_EQ(vault_relative_text(root, "/v/a/b.md"), "a/b.md");
    EXPECT_FALSE(vault_relative_text(root, "/elsewhere/a.md"));
    // Two helpers, two orders: this one sorts its result, while the next keeps the order given,
    // because z.md stays ahead of a.md.
    EXPECT_EQ(sorted_vault_relative_texts(root, {"/v/b", "/v/a/c", "/v/a", "/x/z"}),
              (std::vector<std::string>{"a", "a/c", "b"}));
    EXPECT_EQ(vault_relative_texts(root, {"/v/z.md", "/w/a.md", "/v/a.md"}),
              (std::vector<std::string>{"z.md", "a.md"}));

    workspace::WorkspaceState ws(core::UuidGenerator(8));
    auto& ids = ws.ids();
    workspace::Pane* pane = ws.active_pane_mut();
    pane->open_or_activate(workspace::TabItem::canvas(ids, "/v/board.canvas"));
    pane->open_or_activate(workspace::TabItem::terminal(ids));
    pane->open_or_activate(workspace::TabItem::for_path(ids, "/v/n.md"));
    pane->open_or_activate(workspace::TabItem::for_path(ids, "/outside/o.md"));
    // Pins the canvas, the first tab opened. It then appears in both lists, since pinned tabs
    // count as open too. The terminal has no file and o.md lies outside the root, so neither is
    // collected.
    pane->toggle_pin(0);
    std::vector<std::string> open, pinned;
    collect_open_tabs(ws, root, open, pinned);
    EXPECT_EQ(open, (std::vector<std::string>{"board.canvas", "n.md"}));
    EXPECT_EQ(pinned, (std::vector<std::string>{"board.canvas"}));

    // The active id now matches no pane. Both vectors still hold the earlier results, so finding
    // them empty shows that collect_open_tabs clears its outputs even when it has nothing to add.
    ws.active_pane_id = workspace::Uuid{};
    collect_open_tabs(ws, root, open, pinned);
    EXPECT_TRUE(open.empty());
    EXPECT_TRUE(pinned.empty());
}

}  // namespace
}  // namespace ombrix::app::persisted_state_test
