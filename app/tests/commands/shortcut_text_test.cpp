/*
 * Checks the functions that turn shortcut names such as Cmd, Option and ⌘ into the Ctrl and Alt
 * shown on Linux. They read three notations: labels join keys with plus signs and alternatives
 * with a spaced slash, keystrokes join keys with hyphens, and running text mixes chords with
 * ordinary words that must stay as they are.
 */
#include "commands/shortcut_text.hpp"

#include <gtest/gtest.h>

namespace ombrix::app::shortcut_text_test {
namespace {

TEST(ShortcutText, LabelsShowCtrlForCmdOnLinux) {
    struct Case {
        const char* label;
        const char* shown;
    };
    // The alternatives of a label are converted separately, so "Ctrl+` / Cmd+J" ends up with Ctrl
    // in both halves.
    const Case cases[] = {
        {"Cmd+Shift+P", "Ctrl+Shift+P"},
        {"Cmd+B / Cmd+\\", "Ctrl+B / Ctrl+\\"},
        {"Ctrl+G", "Ctrl+G"},
        {"Ctrl+` / Cmd+J", "Ctrl+` / Ctrl+J"},
        {"Cmd+Alt+Shift+Left", "Ctrl+Alt+Shift+Left"},
        {"Command+K", "Ctrl+K"},
        {"Meta+K", "Ctrl+K"},
        {"Control+K", "Ctrl+K"},
        {"Option+X", "Alt+X"},
        {"Alt+Enter", "Alt+Enter"},
        {"Cmd+/", "Ctrl+/"},  // the slash key is not an alternative
        {"Cmd+?", "Ctrl+?"},
        {"Cmd+", "Ctrl+"},
        {"", ""},
        {"cmd+p", "cmd+p"},  // names are case-sensitive, as the labels are
        {"[[...]]", "[[...]]"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortcut_display_text(c.label), c.shown) << c.label;
}

TEST(ShortcutText, LabelKeysSplitAtSpacedSlashesAndPlusSigns) {
    using Keys = std::vector<std::vector<std::string_view>>;
    struct Case {
        const char* label;
        Keys keys;
    };
    // An empty label still gives one alternative holding one empty key, and a trailing plus gives
    // an empty last key, so callers must expect empty pieces.
    const Case cases[] = {
        {"Cmd+B / Cmd+\\", {{"Cmd", "B"}, {"Cmd", "\\"}}},
        {"Cmd+/", {{"Cmd", "/"}}},                  // the slash key
        {"A/B", {{"A/B"}}},                         // no blanks around it: not two
        {" Shift + Tab ", {{" Shift ", " Tab "}}},  // blanks kept for the caller
        {"Cmd+", {{"Cmd", ""}}},
        {"", {{""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(shortcut_label_keys(c.label), c.keys) << c.label;
}

TEST(ShortcutText, KeyNames) {
    EXPECT_EQ(display_key_name("Cmd"), "Ctrl");
    // Blanks around the name are dropped here, which matters because shortcut_label_keys leaves
    // them in its pieces.
    EXPECT_EQ(display_key_name(" Cmd "), "Ctrl");
    EXPECT_EQ(display_key_name("Shift"), "Shift");
    EXPECT_EQ(display_key_name("P"), "P");
}

TEST(ShortcutText, KeystrokesShowInOneModifierOrder) {
    struct Case {
        const char* keystroke;
        const char* shown;
    };
    // Modifiers come out as Ctrl, Alt, Shift whatever their order in the keystroke. A hyphen can
    // also be the key itself: "ctrl--" is Ctrl with "-", and a lone "-" is a key without
    // modifiers.
    const Case cases[] = {
        {"cmd-s", "Ctrl+S"},
        {"cmd-shift-z", "Ctrl+Shift+Z"},
        {"shift-alt-cmd-left", "Ctrl+Alt+Shift+Left"},
        {"ctrl--", "Ctrl+-"},
        {"cmd-=", "Ctrl+="},
        {"cmd-+", "Ctrl++"},
        {"alt-enter", "Alt+Enter"},
        {"f1", "F1"},
        {"secondary-x", "Ctrl+X"},
        {"-", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keystroke_display_text(c.keystroke), c.shown) << c.keystroke;
}

TEST(ShortcutText, RunningTextNamesLinuxKeys) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Modifier symbols are written without plus signs, so these are added: "⌘⇧P" becomes
    // "Ctrl+Shift+P". The ↵ is a key, not a modifier, and stays.
    const Case cases[] = {
        {"⚡ File Finder (Cmd+P)", "⚡ File Finder (Ctrl+P)"},
        {"⌘ 命令面板 (Cmd+Shift+P)", "命令面板 (Ctrl+Shift+P)"},  // a lone symbol goes
        {"press ⌘⇧P now", "press Ctrl+Shift+P now"},
        {"⌥↵ follows", "Alt+↵ follows"},
        {"Option+Up and Command+K", "Alt+Up and Ctrl+K"},
        {"Slash Cmd", "Slash Cmd"},  // a word, not a chord
        {"⌘", ""},
        {"", ""},
        {"no keys here", "no keys here"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortcut_names_in_text(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace ombrix::app::shortcut_text_test
