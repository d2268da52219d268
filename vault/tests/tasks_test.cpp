/*
 * Exercises the listing of open tasks in a vault's notes and the call that ticks one of them. The
 * two are tied together by a line number and the listed text: the listing hands both out and
 * ticking takes them back, so several tests feed one into the other. Ticking has three outcomes,
 * kept apart throughout: true when the box was ticked, false when the line holds nothing to tick,
 * and an error when the note cannot be read. Files are read back to see which bytes changed.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ombrix/vault/tasks.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace tasks_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Reduces tasks to their texts in listing order, so one comparison checks both which tasks were
// found and their sequence.
std::vector<std::string> texts(const std::vector<VaultTaskItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.text);
    return out;
}

}  // namespace

TEST(OpenTasksTest, EmptyVaultHasNone) {
    TempFolder dir;
    Vault vault = open_vault(dir);
    EXPECT_TRUE(find_open_tasks(vault).empty());
}

TEST(OpenTasksTest, WhichLinesAreOpenTasks) {
    TempFolder dir;
    dir.write("a.md",
              "- [ ] first\n"           // 1
              "  * [ ]   second  \n"    // 2
              "- [ ] \n"                // 3: empty text
              "- [ ]\n"                 // 4: no blank after the box
              "- [x] done\n"            // 5
              "+ [ ] plus\n"            // 6
              "\t- [ ] tabbed\r\n"      // 7
              "~~~\n"                   // 8
              "- [ ] in tilde fence\n"  // 9
              "```\n"                   // 10: closes the tilde fence
              "- [ ] after\n");         // 11
    Vault vault = open_vault(dir);
    auto tasks = find_open_tasks(vault);
    EXPECT_EQ(texts(tasks),
              (std::vector<std::string>{"first", "second", "(未命名待办)", "tabbed", "after"}));
    std::vector<size_t> lines;
    for (const auto& t : tasks) lines.push_back(t.line);
    EXPECT_EQ(lines, (std::vector<size_t>{1, 2, 3, 7, 11}));
    EXPECT_EQ(tasks[0].title, "a");
    EXPECT_EQ(tasks[0].path, vault.root() / "a.md");
}

// A task with nothing after its box is named in the list's language; any
// other text is shown as written.
TEST(OpenTasksTest, ShownTextOfAnUnnamedTaskFollowsTheLanguage) {
    struct Case {
        std::string_view listed;
        bool chinese;
        std::string_view shown;
    };
    // The first two cases start from the same listed text, so the language affects display alone
    // and not the text a caller hands back when ticking.
    for (Case c : {Case{kUnnamedTaskText, true, "(未命名待办)"},
                   Case{kUnnamedTaskText, false, "(untitled task)"},
                   Case{"buy milk", false, "buy milk"}, Case{"买牛奶", false, "买牛奶"}}) {
        EXPECT_EQ(shown_task_text(c.listed, c.chinese), c.shown) << c.listed;
    }
}

TEST(OpenTasksTest, FrontMatterIsSkippedButCountsInLineNumbers) {
    TempFolder dir;
    dir.write("fm.md", "---\ntitle: x\n- [ ] not a task\n---\n- [ ] real\n");
    dir.write("open.md", "---\n- [ ] never closed\n- [ ] still inside\n");
    Vault vault = open_vault(dir);
    auto tasks = find_open_tasks(vault);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].text, "real");
    EXPECT_EQ(tasks[0].line, 5u);
}

// Lines are numbered as the note's editor numbers its body (front matter
// and the blank lines after it left out), and ticking takes that number.
TEST(OpenTasksTest, LinesCountFromTheBodyForListingAndTicking) {
    TempFolder dir;
    dir.write("a.md", "---\ntitle: x\ntags: [t]\n---\n\n\nIntro\n- [ ] first\n- [ ] second\n");
    Vault vault = open_vault(dir);
    auto tasks = find_open_tasks(vault);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].line, 2u);
    EXPECT_EQ(tasks[1].line, 3u);
    // The listed number goes back unchanged. Counted from the top of the file, 3 would be the tags
    // line and nothing would be ticked.
    ASSERT_TRUE(complete_task_at_line(vault, dir.path() / "a.md", tasks[1].line,
                                      {.expected_text = tasks[1].text})
                    .value_or(false));
    EXPECT_EQ(dir.read("a.md"),
              "---\ntitle: x\ntags: [t]\n---\n\n\nIntro\n- [ ] first\n- [x] second\n");
}

TEST(OpenTasksTest, TextIsCutTo100Characters) {
    TempFolder dir;
    std::string long_text;
    // This character takes three bytes in UTF-8. A cut at 100 bytes would keep 33 of them and a
    // broken piece of the next, so the limit has to count characters.
    for (int i = 0; i < 130; ++i) long_text += "任";
    dir.write("a.md", "- [ ] " + long_text + "\n");
    Vault vault = open_vault(dir);
    auto tasks = find_open_tasks(vault);
    ASSERT_EQ(tasks.size(), 1u);
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += "任";
    EXPECT_EQ(tasks[0].text, expected);
}

TEST(OpenTasksTest, StopsAtEighty) {
    TempFolder dir;
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += fmt::format("- [ ] t{}\n", i);
    dir.write("a.md", fifty);
    dir.write("b.md", fifty);
    dir.write("c.md", "- [ ] never reached\n");
    Vault vault = open_vault(dir);
    auto tasks = find_open_tasks(vault);
    ASSERT_EQ(tasks.size(), 80u);
    EXPECT_EQ(tasks[49].title, "a");
    EXPECT_EQ(tasks[79].title, "b");
    // The first note fills 50 places and the second the remaining 30, numbered from t0, so the
    // last one listed is t29.
    EXPECT_EQ(tasks[79].text, "t29");
    // Exactly 80 in the vault gives all 80.
    TempFolder exact;
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += fmt::format("* [ ] e{}\n", i);
    exact.write("a.md", forty);
    exact.write("b.md", forty);
    Vault exact_vault = open_vault(exact);
    EXPECT_EQ(find_open_tasks(exact_vault).size(), 80u);
}

TEST(CompleteTaskTest, TicksTheBoxOnTheLine) {
    TempFolder dir;
    // The second box is part of the task's text, so just the first one on the line may change. The
    // mixed line endings must come through as they were.
    fs::path note = dir.write("a.md", "intro\r\n  * [ ] a [ ] b\r\n- [ ] c\n");
    Vault vault = open_vault(dir);
    auto done = complete_task_at_line(vault, note, 2);
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(*done);
    EXPECT_EQ(dir.read("a.md"), "intro\r\n  * [x] a [ ] b\r\n- [ ] c\n");
    // The cache sees the change at once.
    auto tasks = find_open_tasks(vault);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].text, "c");
    EXPECT_EQ(tasks[0].line, 3u);
    // A relative path works as well.
    EXPECT_TRUE(complete_task_at_line(vault, "a.md", 3).value());
    EXPECT_EQ(dir.read("a.md"), "intro\r\n  * [x] a [ ] b\r\n- [x] c\n");
}

TEST(CompleteTaskTest, NothingToTickWritesNothing) {
    TempFolder dir;
    const std::string text = "- [x] done\nplain\n";
    fs::path note = dir.write("a.md", text);
    Vault vault = open_vault(dir);
    auto before = fs::last_write_time(note);
    for (size_t line : {0u, 1u, 2u, 3u, 4u}) {
        auto result = complete_task_at_line(vault, note, line);
        ASSERT_TRUE(result.has_value()) << line;
        EXPECT_FALSE(*result) << line;
    }
    EXPECT_EQ(dir.read("a.md"), text);
    EXPECT_EQ(fs::last_write_time(note), before);
}

TEST(CompleteTaskTest, MissingNoteIsAnError) {
    TempFolder dir;
    Vault vault = open_vault(dir);
    auto result = complete_task_at_line(vault, "gone.md", 1);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), fmt::format("Failed to read note for task toggle: \"{}\"",
                                                    (vault.root() / "gone.md").string()));
}

TEST(CompleteTaskTest, ExpectedTextMustStillBeOnTheLine) {
    struct Case {
        const char* line;
        // Without a value the line number alone decides; with one, the whole text of the task has
        // to match, not just its beginning.
        std::optional<std::string> expected;
        bool ticked;
    };
    const std::string long_text(130, 'x');
    const Case cases[] = {
        {"- [ ] buy milk", "buy milk", true},
        {"- [ ] buy milk", std::nullopt, true},
        {"- [ ] buy bread", "buy milk", false},          // another task moved onto the line
        {"- [ ] buy milk and eggs", "buy milk", false},  // a longer task is another task
        {"- [x] buy milk", "buy milk", false},           // already ticked
        {"- [ ] ", "(未命名待办)", true},                // the listed text of an empty task
        {"", "buy milk", false},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const std::string text = std::string("intro\n") + c.line + "\n";
        fs::path note = dir.write("a.md", text);
        Vault vault = open_vault(dir);
        auto result = complete_task_at_line(vault, note, 2, {.expected_text = c.expected});
        ASSERT_TRUE(result.has_value()) << c.line;
        EXPECT_EQ(*result, c.ticked) << c.line;
        if (!c.ticked) {
            EXPECT_EQ(dir.read("a.md"), text) << c.line;
        }
    }
    // A listed text is cut to 100 characters: the cut form still matches.
    TempFolder dir;
    fs::path note = dir.write("long.md", "- [ ] " + long_text + "\n");
    Vault vault = open_vault(dir);
    auto listed = find_open_tasks(vault);
    ASSERT_EQ(listed.size(), 1u);
    // The line holds 130 characters and the listed text 100. The line's text has to be cut the
    // same way before comparing, or a long task could not be ticked from the listing.
    EXPECT_TRUE(complete_task_at_line(vault, note, 1, {.expected_text = listed[0].text}).value());
}
}  // namespace tasks_test
