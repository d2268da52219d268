/*
 * Checks the command registry and the three things built on it: the palette filter, the shortcut
 * sheet with its chips, and the arithmetic for the highlighted row. The registry's size, order and
 * label count are fixed first, and the later tests use them as the reference, comparing filtered
 * rows with command_registry() and find_command(). The filters take a query, a locale and a lookup
 * for translated text; most calls pass {} for the lookup, so the built-in titles and hints are
 * used.
 */
#include "commands/command_filter.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ombrix::app::command_filter_test {
namespace {

// Keeps the row order, so comparing two results this way checks order as well as membership.
std::vector<std::string_view> ids(const std::vector<CommandEntry>& entries) {
    std::vector<std::string_view> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

bool has(const std::vector<CommandEntry>& entries, std::string_view id) {
    for (const auto& e : entries)
        if (e.id == id) return true;
    return false;
}

TEST(CommandRegistry, NinetyOneUniqueRecordsInPaletteOrder) {
    auto all = command_registry();
    // Stops the test here on a wrong count, because front() and back() need a non-empty list.
    // Adding a command means changing this number and the 91 in the blank query test.
    ASSERT_EQ(all.size(), 91u);
    EXPECT_EQ(all.front().id, "file_finder");
    EXPECT_EQ(all.back().id, "check_updates");
    std::set<std::string_view> seen;
    size_t with_shortcut = 0;
    for (const auto& c : all) {
        // insert() reports false in second when the id is already in the set, so a duplicate fails
        // and is named.
        EXPECT_TRUE(seen.insert(c.id).second) << c.id;
        EXPECT_FALSE(c.zh_title.empty() || c.en_title.empty() || c.zh_hint.empty() ||
                     c.en_hint.empty())
            << c.id;
        if (!c.shortcut.empty()) ++with_shortcut;
    }
    // The same 32 is what chip 0 of the shortcut sheet must list, so a new labelled command
    // changes both tests.
    EXPECT_EQ(with_shortcut, 32u);
    ASSERT_TRUE(find_command("toggle_terminal"));
    EXPECT_EQ(find_command("toggle_terminal")->shortcut, "Ctrl+` / Cmd+J");
    EXPECT_EQ(find_command("new_note")->en_hint, "Create a new Markdown note in the vault root");
    EXPECT_FALSE(find_command("Save_note"));  // ids are case-sensitive
    EXPECT_FALSE(find_command("open_marketplace"));
}

TEST(PaletteFilter, EmptyAndBlankQueriesListEverythingInOrder) {
    // Tabs and newlines count as blanks too: a query with nothing else in it filters nothing out.
    for (const char* q : {"", "   ", "\t \n"}) {
        auto rows = filter_palette_commands(q, "zh-CN", {});
        // The sizes must agree before the loop, which uses the row's index to read the registry.
        ASSERT_EQ(rows.size(), 91u) << "[" << q << "]";
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].id, command_registry()[i].id);
    }
}

TEST(PaletteFilter, MatchesIgnoreCaseAndHitIdsAndShortcutLabels) {
    struct Case {
        const char* query;
        const char* must_hold;
        const char* must_not_hold;
    };
    // Each query names one command it must find and one it must leave out; the second would catch
    // a filter that lets everything through.
    const Case cases[] = {
        {"SAVE", "save_note", "new_note"},
        {"  save  ", "save_note", "new_note"},
        {"tabs_to_right", "close_tabs_to_right", "close_other_tabs"},  // only the id has it
        {"cmd+alt+s", "create_snapshot", "save_note"},                 // the label as written
        {"ctrl+alt+s", "create_snapshot", "save_note"},                // the label as shown
        {"CTRL+G", "quick_goto_line", "save_note"},
        {"快速定位", "file_finder", "new_note"},  // Chinese title under any locale
        {"zettelkasten", "unique_note", "new_note"},
    };
    for (const Case& c : cases) {
        // Running all cases under en-US is what makes the Chinese query meaningful: it can match
        // although the English title is shown.
        auto rows = filter_palette_commands(c.query, "en-US", {});
        EXPECT_TRUE(has(rows, c.must_hold)) << c.query;
        EXPECT_FALSE(has(rows, c.must_not_hold)) << c.query;
    }
    // Same commands for the query in either case.
    EXPECT_EQ(ids(filter_palette_commands("Cmd+Shift", "en-US", {})),
              ids(filter_palette_commands("cmd+shift", "en-US", {})));
    // The reverse check: any row found by this query must have the text in its written label, so
    // no unrelated command slips in.
    for (const auto& e : filter_palette_commands("cmd+shift", "en-US", {})) {
        const CommandDefinition* command = find_command(e.id);
        EXPECT_NE(std::string(command->shortcut).find("Cmd+Shift"), std::string::npos) << e.id;
    }
    EXPECT_TRUE(filter_palette_commands("no such command anywhere", "en-US", {}).empty());
}

TEST(PaletteFilter, EntriesFollowTheLocaleAndThePack) {
    auto en = filter_palette_commands("", "en-US", {});
    EXPECT_EQ(en[0].title, "File Finder: Go to File");
    EXPECT_EQ(en[0].hint, "Find a file by name and open it");
    // An empty locale counts as Chinese, as does the bare "zh". The single letter "z" below does
    // not, and gets English.
    for (const char* zh_locale : {"", "zh-CN", "zh"}) {
        auto zh = filter_palette_commands("", zh_locale, {});
        EXPECT_EQ(zh[0].title, "快速定位文件 (File Finder)") << zh_locale;
    }
    EXPECT_EQ(filter_palette_commands("", "z", {})[0].title, "File Finder: Go to File");

    // Answers for one key and returns nullopt for the others, which makes those fall back to the
    // built-in text. The key is "cmd.", the command's id and then the field.
    PackLookup pack = [](std::string_view key) -> std::optional<std::string> {
        if (key == "cmd.save_note.title") return "Sauvegarder";
        return std::nullopt;
    };
    auto rows = filter_palette_commands("", "fr", pack);
    // Points into rows, so rows must stay alive and unchanged while save is used.
    const CommandEntry* save = nullptr;
    for (const auto& e : rows)
        if (e.id == "save_note") save = &e;
    ASSERT_TRUE(save);
    EXPECT_EQ(save->title, "Sauvegarder");
    // The fallback works per field: the title comes from the pack while the hint of the same row
    // stays English.
    EXPECT_EQ(save->hint, "Write the open note to disk");
    EXPECT_EQ(rows[0].title, "File Finder: Go to File");
    // The pack's title is searched too.
    EXPECT_TRUE(has(filter_palette_commands("sauve", "fr", pack), "save_note"));
    // The hint is searched in the language shown only.
    EXPECT_TRUE(has(filter_palette_commands("NOTE TO DISK", "en-US", {}), "save_note"));
    // The query that matched the English hint just above finds nothing here, because zh-CN rows
    // are searched with their Chinese hint.
    EXPECT_FALSE(has(filter_palette_commands("note to disk", "zh-CN", {}), "save_note"));
}

TEST(ShortcutSheet, ChipsListTheirRowsWithAnEmptyFilter) {
    // Chip 0 holds all labelled commands, so its count is the sum of the others: 11 + 8 + 4 + 3 +
    // 6 = 32.
    const size_t expected[] = {32, 11, 8, 4, 3, 6};
    for (size_t chip = 0; chip < 6; ++chip) {
        EXPECT_EQ(filter_shortcut_sheet("", chip, "zh-CN", {}).size(), expected[chip]) << chip;
    }
    // Six is one past the last chip; such an index gives an empty list.
    EXPECT_TRUE(filter_shortcut_sheet("", 6, "zh-CN", {}).empty());
    EXPECT_EQ(filter_shortcut_sheet("   ", 0, "zh-CN", {}).size(), 32u);

    // The chips' sets are disjoint, every record with a label lies in one.
    std::map<std::string_view, int> homes;
    auto cats = shortcut_categories();
    ASSERT_EQ(cats.size(), 6u);
    // Starts at 1 because chip 0 covers all labelled commands and is not one of the disjoint sets.
    for (size_t i = 1; i < cats.size(); ++i)
        for (auto id : cats[i].ids) {
            EXPECT_TRUE(find_command(id)) << id;
            ++homes[id];
        }
    for (const auto& c : command_registry()) {
        if (!c.shortcut.empty()) {
            // operator[] adds a missing id with 0, so a labelled command that no chip lists fails
            // as 0 against 1.
            EXPECT_EQ(homes[c.id], 1) << c.id;
        }
        // count() adds nothing to the map, so a command without a label may be in no chip, but not
        // in two.
        if (homes.count(c.id)) {
            EXPECT_EQ(homes[c.id], 1) << c.id;
        }
    }
    // Holds only if this command is in no chip and has no label, since the loop above would
    // otherwise have added its id.
    EXPECT_EQ(homes.count("copy_wikilink"), 0u);
}

TEST(ShortcutSheet, FiltersMatchBothLanguagesWhateverIsShown) {
    // The Chinese query finds the row, yet the title it carries is the English one.
    auto rows = filter_shortcut_sheet("保存", 0, "en-US", {});
    ASSERT_TRUE(has(rows, "save_note"));
    for (const auto& e : rows)
        if (e.id == "save_note") {
            EXPECT_EQ(e.title, "File: Save Active Note");
        }
    EXPECT_TRUE(has(filter_shortcut_sheet("CMD+SHIFT+F", 0, "en-US", {}), "quick_search"));
    EXPECT_TRUE(has(filter_shortcut_sheet("ctrl+shift+f", 0, "en-US", {}), "quick_search"));
    EXPECT_TRUE(has(filter_shortcut_sheet("goto_line", 0, "en-US", {}), "quick_goto_line"));
    // A command without a label never shows, even when its text matches.
    EXPECT_FALSE(has(filter_shortcut_sheet("trash", 0, "en-US", {}), "open_trash"));
    // The chip narrows the filter's rows.
    EXPECT_TRUE(has(filter_shortcut_sheet("save", 0, "en-US", {}), "save_note"));
    // The same query finds save_note under chip 0, so the chip alone removes it here.
    EXPECT_FALSE(has(filter_shortcut_sheet("save", 1, "en-US", {}), "save_note"));
    EXPECT_TRUE(filter_shortcut_sheet("nothing matches this", 0, "en-US", {}).empty());
}

TEST(PaletteHighlight, StepsWrapAndRunFallsBackToTheFirstRow) {
    struct Case {
        size_t selected;
        size_t n;
        int step;
        size_t expected;
    };
    // An index beyond the list is first brought to the last row and then stepped: 200 of 10
    // becomes 9, so -1 gives 8 and +1 wraps to 0. With no rows the result is 0.
    const Case steps[] = {
        {0, 91, -1, 90}, {90, 91, 1, 0}, {5, 91, 1, 6}, {200, 10, -1, 8},  // beyond: the last row
        {200, 10, 1, 0}, {0, 0, 1, 0},   {0, 1, -1, 0},
    };
    for (const Case& c : steps)
        EXPECT_EQ(step_selection(c.selected, c.n, c.step), c.expected)
            << c.selected << "/" << c.n << " " << c.step;
    EXPECT_EQ(row_to_run(3, 10), 3u);
    // A stale index is treated in two ways: running a command falls back to row 0, while the
    // highlight below moves to the last row, 9.
    EXPECT_EQ(row_to_run(12, 10), 0u);
    EXPECT_EQ(row_to_run(0, 0), std::nullopt);
    EXPECT_EQ(highlighted_row(12, 10), 9u);
    EXPECT_EQ(highlighted_row(0, 0), std::nullopt);
}

}  // namespace
}  // namespace ombrix::app::command_filter_test
