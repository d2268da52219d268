/*
 * Checks the chord table from three sides: written-out presses against the commands they should
 * find, the table's rows against each other, and the labels of the command registry against what
 * pressing them does. For the labels, presses_of splits the text into single chords, which are
 * looked up in the editor's key map first and in the chord table only when the editor binds
 * nothing. The tests only read these tables, so they do not depend on the order they run in.
 */
#include "commands/chord_table.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_registry.hpp"
#include "commands/shortcut_text.hpp"
#include "markdown_editor/key_map.hpp"

namespace ombrix::app::chord_table_test {
namespace {

using C = ChordCommand;

// The cases below fill the fields by position: {"b", true, true} is Ctrl+Alt+B. Reordering the
// bools would still compile but change what the cases press.
struct Press {
    const char* key;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;
};

// Gives nullopt when no row matches, so that hits and misses can be compared in the same way.
std::optional<C> command_of(const Press& p) {
    auto chord = find_chord({.key = p.key,
                             .control = p.control,
                             .alt = p.alt,
                             .shift = p.shift,
                             .platform = p.platform});
    if (!chord) return std::nullopt;
    return chord->command;
}

// Many cases differ from a neighbour by one modifier, to show which ones a row insists on: Alt
// makes no difference to Ctrl+K, while Shift leaves it without a command. Some shifted symbols are
// pressed under both names, such as "\\" and "|", so the command is found whichever one the key
// event carries.
TEST(ChordTable, PressesFindTheirCommands) {
    struct Case {
        Press press;
        std::optional<C> expected;
    };
    const Case cases[] = {
        {{"p", true}, C::FileFinder},
        {{"p", false, false, false, true}, C::FileFinder},  // Cmd alone counts as Mod
        {{"p", true, false, false, true}, C::FileFinder},   // Cmd+Control too
        {{"P", true}, C::FileFinder},                       // letters ignore case
        {{"p", true, false, true}, C::CommandPalette},
        {{"p", false, false, true}, std::nullopt},  // Shift alone is no chord
        {{"p"}, std::nullopt},
        {{"f1"}, C::CommandPalette},
        {{"f1", false, true, true}, C::CommandPalette},
        {{"o", true}, C::FileFinder},
        {{"o", true, false, true}, C::GotoHeading},
        {{"f", true}, C::FindInNote},
        {{"f", true, false, true}, C::SearchAll},
        {{"g", true}, C::GotoLine},
        {{"g", true, false, true}, C::ToggleGraph},
        {{"k", true}, C::LinkOrPalette},
        {{"k", true, true}, C::LinkOrPalette},
        {{"k", true, false, true}, std::nullopt},  // the editor's delete-line key
        {{"k", true, true, true}, std::nullopt},
        {{"a", true}, C::SelectAllPreview},
        {{"a", true, false, true}, C::AskAgent},
        {{"c", true}, C::CopyPreview},
        {{"b", true}, C::BoldOrLeftSidebar},
        {{"b", true, false, true}, C::BoldOrLeftSidebar},
        {{"b", true, true}, C::RightSidebar},
        {{"\\", true}, C::LeftSidebar},
        {{"\\", true, false, true}, C::RightSidebar},
        {{"|", true, false, true}, C::RightSidebar},
        {{"i", true}, C::Italic},
        {{"i", true, false, true}, C::QuickCapture},
        {{"d", true}, C::DailyNote},
        {{"e", true}, C::ToggleEdit},
        {{"e", true, false, true}, C::RevealInTree},
        {{"j", true}, C::Terminal},
        {{"`", true}, C::Terminal},
        {{"~", true, false, true}, C::Terminal},
        {{"`", false, false, false, true}, std::nullopt},  // Cmd alone does not count
        {{"n", true}, C::NewNote},
        {{"r", true, false, true}, C::RandomNote},
        {{"r", true}, std::nullopt},
        {{"s", true}, C::Save},
        {{"s", true, false, true}, C::ShareCard},
        {{"s", true, true}, C::Snapshot},
        {{"v", true, true}, C::ToggleSplit},
        {{"v", true}, std::nullopt},  // the editor pastes
        {{"t", true, true, true}, C::Templates},
        {{"w", true}, C::CloseTab},
        {{"x", true, false, true}, C::Marketplace},
        {{"x", true}, std::nullopt},
        {{",", true}, C::Settings},
        {{"?", true, false, true}, C::Shortcuts},
        {{"/", true, false, true}, C::Shortcuts},
        {{"/", true}, std::nullopt},
        {{"=", true}, C::ZoomIn},
        {{"+", true, false, true}, C::ZoomIn},
        {{"-", true}, C::ZoomOut},
        {{"0", true}, C::ZoomReset},
        {{"0", true, false, true}, std::nullopt},
        {{"1", true}, C::SwitchTab},
        {{"9", true, true}, C::SwitchTab},
        {{"[", true}, C::GoBack},
        {{"]", true}, C::GoForward},
        {{"[", true, false, true}, C::PreviousTab},
        {{"]", true, false, true}, C::NextTab},
        {{"{", true}, C::PreviousTab},
        {{"}", true, false, true}, C::NextTab},
        {{"left", true, true}, C::PreviousTab},
        {{"right", true, true}, C::NextTab},
        {{"left", true, true, true}, C::MoveTabLeft},
        {{"right", true, true, true}, C::MoveTabRight},
        {{"left", true}, std::nullopt},
        {{"q", true}, C::Quit},
        {{"escape", true}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The press is printed because a failure in the loop points to this same line for every
        // case.
        EXPECT_EQ(command_of(c.press), c.expected)
            << c.press.key << " ctrl=" << c.press.control << " alt=" << c.press.alt
            << " shift=" << c.press.shift << " cmd=" << c.press.platform;
    }
}

// Every row can be reached: pressing its key with exactly the modifiers it
// needs finds that row, not an earlier one.
TEST(ChordTable, NoRowIsShadowedByAnEarlierOne) {
    for (const Chord& c : chord_table()) {
        // Control stands for whichever modifier key the row asks for, since Cmd alone does not
        // reach all rows (see the "`" case above). Alt and Shift are held only where the row
        // demands them.
        KeyPress p{.key = c.key,
                   .control = c.mod != ChordMod::None,
                   .alt = c.alt == Held::Yes,
                   .shift = c.shift == Held::Yes};
        auto found = find_chord(p);
        // Stops the test here on a miss, because the next line reads through the result.
        ASSERT_TRUE(found) << c.key;
        EXPECT_EQ(found->command, c.command) << chord_label(c);
    }
}

// A command reached by several chords has one shown text: both Ctrl+J and Ctrl+` open the
// terminal, and the second is shown.
TEST(ChordTable, ShownTextsUseCtrl) {
    EXPECT_EQ(chord_display_text(C::Save), "Ctrl+S");
    EXPECT_EQ(chord_display_text(C::ToggleEdit), "Ctrl+E");
    EXPECT_EQ(chord_display_text(C::CommandPalette), "Ctrl+Shift+P");
    EXPECT_EQ(chord_display_text(C::RightSidebar), "Ctrl+Alt+B");
    EXPECT_EQ(chord_display_text(C::Terminal), "Ctrl+`");
    EXPECT_EQ(chord_display_text(C::MoveTabLeft), "Ctrl+Alt+Shift+Left");
    EXPECT_EQ(chord_display_text(C::ZoomOut), "Ctrl+-");
    // chord_label keeps the Cmd spelling, unlike chord_display_text. This also ties the test to
    // the table's first row, so putting another row in front breaks it.
    EXPECT_EQ(chord_label(chord_table().front()), "Cmd+Shift+P");
    for (const Chord& c : chord_table()) EXPECT_FALSE(chord_display_text(c.command).empty());
}

// The alternatives of a registry label ("Ctrl+` / Cmd+J"), each as the
// key press it names on Linux.
struct ShownChord {
    std::string alternative;  // as the label writes it
    std::string key;          // lower case, as key events name it
    bool control = false;
    bool alt = false;
    bool shift = false;
    // The platform key stays up: Cmd and Ctrl in a label have both been turned into control.
    KeyPress press() const { return {.key = key, .control = control, .alt = alt, .shift = shift}; }
};

// Splits a label at " / " and reads each piece as modifiers followed by a key. "Ctrl+` / Cmd+J"
// gives the keys "`" and "j", both with control. An empty label gives no chords.
std::vector<ShownChord> presses_of(std::string_view label) {
    std::vector<ShownChord> out;
    while (!label.empty()) {
        // The spaces are part of the separator, so the key in "Ctrl+/" is not taken for one.
        size_t bar = label.find(" / ");
        std::string_view alternative = label.substr(0, bar);
        label = bar == std::string_view::npos ? std::string_view{} : label.substr(bar + 3);
        ShownChord p{.alternative = std::string(alternative)};
        std::string_view rest = alternative;
        while (true) {
            size_t plus = rest.find('+');
            // A plus at the very end is the key itself: "Ctrl++" loses "Ctrl+" and leaves "+".
            if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
            std::string_view mod = rest.substr(0, plus);
            // A word that is none of these modifiers ends the loop before it is removed, so it
            // stays in the key: "Foo+A" becomes the key "foo+a".
            if (mod == "Cmd" || mod == "Ctrl")
                p.control = true;
            else if (mod == "Alt")
                p.alt = true;
            else if (mod == "Shift")
                p.shift = true;
            else
                break;
            rest.remove_prefix(plus + 1);
        }
        p.key = std::string(rest);
        // Labels write "Left" where the presses above use "left". The cast is needed because
        // tolower is undefined for negative char values.
        for (char& ch : p.key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        out.push_back(std::move(p));
    }
    return out;
}

// The registry command an editor action carries out, for the editor's keys
// that the registry shows.
std::string_view command_of_editor_action(std::string_view action) {
    // Needs an entry for each editor action whose chord the registry shows. An action not listed
    // gives an empty id, which then fails the comparison with the command's id.
    static const std::map<std::string_view, std::string_view> kCommands{
        {"markdown_editor::ToggleComment", "toggle_comment"},
        {"markdown_editor::ToggleCheckbox", "toggle_checkbox"},
        {"markdown_editor::FollowWikiLink", "follow_link_at_cursor"},
    };
    auto it = kCommands.find(action);
    return it == kCommands.end() ? std::string_view{} : it->second;
}

// The editor's action for a shown chord ("Ctrl+/"), empty when it binds none.
std::string_view editor_action_of(std::string_view alternative) {
    // Label and key map entry are compared as display texts, so a difference in how the two are
    // written does not hide a match. The first binding that matches is used.
    const std::string shown = shortcut_display_text(alternative);
    for (const EditorKeyBinding& b : editor_key_map()) {
        if (keystroke_display_text(b.keystroke) == shown) return b.action;
    }
    return {};
}

// Every chord the palette and the shortcut sheet show, pressed on Linux,
// runs the command it is shown beside: through the editor's key map where
// the editor binds it, else through the window's chord table.
TEST(ChordTable, EveryShownChordOpensItsCommand) {
    for (const CommandDefinition& def : command_registry()) {
        if (def.shortcut.empty()) continue;
        for (const ShownChord& shown : presses_of(def.shortcut)) {
            // The editor is asked first, and its answer is final: a chord bound in both places is
            // judged by the editor's action alone.
            std::string_view action = editor_action_of(shown.alternative);
            if (!action.empty()) {
                EXPECT_EQ(command_of_editor_action(action), def.id) << shown.alternative;
                continue;
            }
            auto chord = find_chord(shown.press());
            // A chord that opens nothing ends the whole test, as the result is read below. A wrong
            // command is only recorded, and the loop goes on.
            ASSERT_TRUE(chord) << def.id << ": " << shown.alternative << " opens nothing";
            EXPECT_EQ(chord_command_id(chord->command), def.id) << shown.alternative;
        }
    }
}

// Cmd and Ctrl are one key on Linux, so two labels the other way apart
// ("Cmd+G", "Ctrl+G") would name one chord for two commands.
TEST(ChordTable, NoTwoCommandsShowOneChord) {
    std::map<std::string, std::string_view> owner;
    for (const CommandDefinition& def : command_registry()) {
        if (def.shortcut.empty()) continue;
        for (const ShownChord& shown : presses_of(def.shortcut)) {
            // The display text is the key, so spellings that look the same to the user collide. On
            // a collision emplace keeps the first command, which the message can then name beside
            // the second.
            auto [it, fresh] = owner.emplace(shortcut_display_text(shown.alternative), def.id);
            // A command may show the same chord twice; only a second command is an error.
            EXPECT_TRUE(fresh || it->second == def.id)
                << it->first << " is shown for " << it->second << " and " << def.id;
        }
    }
}

// Keeps go-to-line and the graph apart by Shift. The last check reads the registry's own label,
// which is written with Cmd and has to be changed along with the chord table.
TEST(ChordTable, TheGraphHasAChordOfItsOwn) {
    EXPECT_EQ(chord_display_text(C::GotoLine), "Ctrl+G");
    EXPECT_EQ(chord_display_text(C::ToggleGraph), "Ctrl+Shift+G");
    EXPECT_EQ(find_command("toggle_graph")->shortcut, "Cmd+Shift+G");
}

}  // namespace
}  // namespace ombrix::app::chord_table_test
