#include "commands/chord_table.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace ombrix::app {
namespace {

using C = ChordCommand;

struct Press {
    const char* key;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;
};

std::optional<C> command_of(const Press& p) {
    auto chord = find_chord({.key = p.key,
                             .control = p.control,
                             .alt = p.alt,
                             .shift = p.shift,
                             .platform = p.platform});
    if (!chord) return std::nullopt;
    return chord->command;
}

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
        {{"g", true, false, true}, std::nullopt},
        {{"k", true, true, true}, C::LinkOrPalette},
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
        EXPECT_EQ(command_of(c.press), c.expected)
            << c.press.key << " ctrl=" << c.press.control << " alt=" << c.press.alt
            << " shift=" << c.press.shift << " cmd=" << c.press.platform;
    }
}

// Every row can be reached: pressing its key with exactly the modifiers it
// needs finds that row, not an earlier one.
TEST(ChordTable, NoRowIsShadowedByAnEarlierOne) {
    for (const Chord& c : chord_table()) {
        KeyPress p{.key = c.key,
                   .control = c.mod != ChordMod::None,
                   .alt = c.alt == Held::Yes,
                   .shift = c.shift == Held::Yes};
        auto found = find_chord(p);
        ASSERT_TRUE(found) << c.key;
        EXPECT_EQ(found->command, c.command) << chord_label(c);
    }
}

TEST(ChordTable, ShownTextsUseCtrl) {
    EXPECT_EQ(chord_display_text(C::Save), "Ctrl+S");
    EXPECT_EQ(chord_display_text(C::ToggleEdit), "Ctrl+E");
    EXPECT_EQ(chord_display_text(C::CommandPalette), "Ctrl+Shift+P");
    EXPECT_EQ(chord_display_text(C::RightSidebar), "Ctrl+Alt+B");
    EXPECT_EQ(chord_display_text(C::Terminal), "Ctrl+`");
    EXPECT_EQ(chord_display_text(C::MoveTabLeft), "Ctrl+Alt+Shift+Left");
    EXPECT_EQ(chord_display_text(C::ZoomOut), "Ctrl+-");
    EXPECT_EQ(chord_label(chord_table().front()), "Cmd+Shift+P");
    for (const Chord& c : chord_table()) EXPECT_FALSE(chord_display_text(c.command).empty());
}

}  // namespace
}  // namespace ombrix::app
