/*
 * Matches key presses against one ordered table of chords and derives shortcut labels and command
 * ids from the same command values. A press is lower-cased, then compared by key, main modifier,
 * Shift and Alt, and the first row that fits wins. The label shown for a command also comes from
 * its first row, so row order decides both what a press does and which shortcut users read. The
 * table is a compile-time constant and no function here changes state.
 */
#include "commands/chord_table.hpp"

#include <array>
#include <cctype>

#include "commands/shortcut_text.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

using C = ChordCommand;
using H = Held;

// Tried top to bottom; the first that matches decides, so a row with a
// modifier that must be held comes before one that does not care.
constexpr std::array<Chord, 58> kChords{{
    {"p", ChordMod::Mod, H::Yes, H::Either, C::CommandPalette},
    {"f1", ChordMod::None, H::Either, H::Either, C::CommandPalette},
    {"p", ChordMod::Mod, H::No, H::Either, C::FileFinder},
    {"o", ChordMod::Mod, H::No, H::Either, C::FileFinder},
    {"o", ChordMod::Mod, H::Yes, H::Either, C::GotoHeading},
    {"f", ChordMod::Mod, H::Yes, H::Either, C::SearchAll},
    {"f", ChordMod::Mod, H::No, H::Either, C::FindInNote},
    {"g", ChordMod::Mod, H::No, H::Either, C::GotoLine},
    {"g", ChordMod::Mod, H::Yes, H::Either, C::ToggleGraph},
    // Ctrl+Shift+K is the editor's delete-line key, so it is no chord.
    {"k", ChordMod::Mod, H::No, H::Either, C::LinkOrPalette},
    {"a", ChordMod::Mod, H::Yes, H::Either, C::AskAgent},
    {"a", ChordMod::Mod, H::No, H::Either, C::SelectAllPreview},
    {"c", ChordMod::Mod, H::No, H::Either, C::CopyPreview},
    {"b", ChordMod::Mod, H::Either, H::No, C::BoldOrLeftSidebar},
    {"b", ChordMod::Mod, H::Either, H::Yes, C::RightSidebar},
    {"\\", ChordMod::Mod, H::No, H::Either, C::LeftSidebar},
    {"\\", ChordMod::Mod, H::Yes, H::Either, C::RightSidebar},
    {"|", ChordMod::Mod, H::Yes, H::Either, C::RightSidebar},
    {"i", ChordMod::Mod, H::Yes, H::Either, C::QuickCapture},
    {"i", ChordMod::Mod, H::No, H::Either, C::Italic},
    {"d", ChordMod::Mod, H::No, H::Either, C::DailyNote},
    {"e", ChordMod::Mod, H::No, H::Either, C::ToggleEdit},
    {"e", ChordMod::Mod, H::Yes, H::Either, C::RevealInTree},
    {"`", ChordMod::Control, H::Either, H::Either, C::Terminal},
    {"~", ChordMod::Control, H::Either, H::Either, C::Terminal},
    {"j", ChordMod::Mod, H::No, H::Either, C::Terminal},
    {"n", ChordMod::Mod, H::No, H::Either, C::NewNote},
    {"r", ChordMod::Mod, H::Yes, H::Either, C::RandomNote},
    {"s", ChordMod::Mod, H::No, H::Yes, C::Snapshot},
    {"s", ChordMod::Mod, H::No, H::Either, C::Save},
    {"v", ChordMod::Mod, H::No, H::Yes, C::ToggleSplit},
    {"s", ChordMod::Mod, H::Yes, H::Either, C::ShareCard},
    {"t", ChordMod::Mod, H::Either, H::Either, C::Templates},
    {"w", ChordMod::Mod, H::No, H::Either, C::CloseTab},
    {"x", ChordMod::Mod, H::Yes, H::Either, C::Marketplace},
    {",", ChordMod::Mod, H::Either, H::Either, C::Settings},
    {"?", ChordMod::Mod, H::Either, H::Either, C::Shortcuts},
    {"/", ChordMod::Mod, H::Yes, H::Either, C::Shortcuts},
    {"=", ChordMod::Mod, H::Either, H::Either, C::ZoomIn},
    {"+", ChordMod::Mod, H::Either, H::Either, C::ZoomIn},
    {"-", ChordMod::Mod, H::Either, H::Either, C::ZoomOut},
    {"0", ChordMod::Mod, H::No, H::Either, C::ZoomReset},
    {"1", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"2", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"3", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"4", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"5", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"6", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"7", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"8", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"9", ChordMod::Mod, H::Either, H::Either, C::SwitchTab},
    {"[", ChordMod::Mod, H::No, H::Either, C::GoBack},
    {"]", ChordMod::Mod, H::No, H::Either, C::GoForward},
    {"[", ChordMod::Mod, H::Yes, H::Either, C::PreviousTab},
    {"]", ChordMod::Mod, H::Yes, H::Either, C::NextTab},
    {"{", ChordMod::Mod, H::Either, H::Either, C::PreviousTab},
    {"}", ChordMod::Mod, H::Either, H::Either, C::NextTab},
    {"q", ChordMod::Mod, H::No, H::No, C::Quit},
}};

// Cmd+Alt+Left/Right step through tabs, with Shift they move the tab.
constexpr std::array<Chord, 4> kArrowChords{{
    {"left", ChordMod::Mod, H::No, H::Yes, C::PreviousTab},
    {"right", ChordMod::Mod, H::No, H::Yes, C::NextTab},
    {"left", ChordMod::Mod, H::Yes, H::Yes, C::MoveTabLeft},
    {"right", ChordMod::Mod, H::Yes, H::Yes, C::MoveTabRight},
}};

// Joins both tables into one array at compile time, sized from them: 58 + 4 = 62 rows. The arrow
// rows go last, so "[" with Shift, not the left arrow, is the first row for PreviousTab and
// supplies its label.
constexpr auto kAll = [] {
    std::array<Chord, kChords.size() + kArrowChords.size()> all{};
    size_t i = 0;
    for (const Chord& c : kChords) all[i++] = c;
    for (const Chord& c : kArrowChords) all[i++] = c;
    return all;
}();

// For Yes the comparison is true == held, for No it is false == held, so No rejects a press with
// the modifier down; Either accepts both states.
bool held_matches(Held rule, bool held) {
    return rule == Held::Either || (rule == Held::Yes) == held;
}

bool mod_matches(ChordMod rule, const KeyPress& p) {
    switch (rule) {
        case ChordMod::None:
            // None places no demand on Control or the platform key rather than requiring them to
            // be up, so Ctrl+F1 matches the F1 row as well.
            return true;
        case ChordMod::Mod:
            // Either key will do, which lets one row serve Ctrl+P and Cmd+P alike.
            return p.control || p.platform;
        case ChordMod::Control:
            // The platform key alone does not count here: Cmd+` finds no chord, while Ctrl+` does.
            return p.control;
    }
    return false;
}

// Upper-cases just the first character, so "p" gives "P", "f1" gives "F1" and "left" gives "Left";
// symbols such as "[" stay as they are. The casts to unsigned char are needed because std::toupper
// is undefined for negative values other than EOF.
std::string label_key(std::string_view key) {
    if (key.size() == 1) {
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    }
    std::string out(key);
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

}  // namespace

// The span views static storage, so it stays valid for the whole run; rows come in matching order.
std::span<const Chord> chord_table() {
    return kAll;
}

// Returns the whole row and not just its command, because the digits 1 to 9 share SwitchTab and
// only the key tells them apart. Gives nullopt when no row fits, as for Ctrl+Shift+N.
std::optional<Chord> find_chord(const KeyPress& press) {
    // Shift may deliver "P" where the table holds "p"; Shift itself is judged separately below.
    const std::string key = core::ascii_lower(press.key);
    for (const Chord& c : kAll) {
        if (c.key != key) continue;
        if (!mod_matches(c.mod, press)) continue;
        // With Ctrl+Alt+S the Snapshot row fits first; without Alt that row fails and the scan
        // goes on to Save, whose Alt rule is Either. Swapping the two rows would make Snapshot
        // unreachable.
        if (!held_matches(c.shift, press.shift) || !held_matches(c.alt, press.alt)) continue;
        return c;
    }
    return std::nullopt;
}

// Writes modifiers in a fixed order, for example "Cmd+Alt+Shift+Left". A modifier whose rule is
// Either is left out, since the chord works without it. Mod is written as "Cmd" although Control
// satisfies it too.
std::string chord_label(const Chord& chord) {
    std::string out;
    if (chord.mod == ChordMod::Mod) out += "Cmd+";
    if (chord.mod == ChordMod::Control) out += "Ctrl+";
    if (chord.alt == Held::Yes) out += "Alt+";
    if (chord.shift == Held::Yes) out += "Shift+";
    return out + label_key(chord.key);
}

// Uses the first row with this command: CommandPalette is labelled from Cmd+Shift+P, not F1, and
// RightSidebar from Cmd+Alt+B, not the backslash rows. Moving a row can therefore change the shown
// shortcut. A command without a row gives an empty string.
std::string chord_display_text(ChordCommand command) {
    for (const Chord& c : kAll) {
        if (c.command == command) return shortcut_display_text(chord_label(c));
    }
    return {};
}

// The ids are literals, so the returned view never dangles. They do not always follow the
// enumerator's name, as with GotoHeading and "quick_goto_heading", so an id can't be derived from
// it.
std::string_view chord_command_id(ChordCommand command) {
    using C = ChordCommand;
    // There is no default label, so compilers that check enum switches can report a newly added
    // command that has no case.
    switch (command) {
        case C::FileFinder:
            return "file_finder";
        case C::GotoHeading:
            return "quick_goto_heading";
        case C::SearchAll:
            return "quick_search";
        case C::FindInNote:
            return "find_in_file";
        case C::GotoLine:
            return "quick_goto_line";
        case C::AskAgent:
            return "ask_agent_with_selection";
        case C::LeftSidebar:
            return "toggle_left_sidebar";
        case C::BoldOrLeftSidebar:
            // Shares its id with LeftSidebar, so an id does not lead back to a single command.
            return "toggle_left_sidebar";
        case C::RightSidebar:
            return "toggle_right_sidebar";
        case C::QuickCapture:
            return "quick_capture";
        case C::DailyNote:
            return "daily_note";
        case C::ToggleEdit:
            return "toggle_edit";
        case C::RevealInTree:
            return "reveal_in_tree";
        case C::Terminal:
            return "toggle_terminal";
        case C::NewNote:
            return "new_note";
        case C::RandomNote:
            return "random_note";
        case C::Save:
            return "save_note";
        case C::ShareCard:
            return "export_share_card";
        case C::Templates:
            return "insert_template";
        case C::Marketplace:
            return "open_acp_registry";
        case C::Settings:
            return "open_settings";
        case C::Shortcuts:
            return "keyboard_shortcuts";
        case C::ZoomIn:
            return "zoom_in";
        case C::ZoomOut:
            return "zoom_out";
        case C::ZoomReset:
            return "zoom_reset";
        case C::MoveTabLeft:
            return "move_tab_left";
        case C::MoveTabRight:
            return "move_tab_right";
        case C::ToggleGraph:
            return "toggle_graph";
        case C::ToggleSplit:
            return "toggle_split";
        case C::Snapshot:
            return "create_snapshot";
        // These commands have no id; the empty view tells the caller so.
        case C::CommandPalette:
        case C::LinkOrPalette:
        case C::SelectAllPreview:
        case C::CopyPreview:
        case C::Italic:
        case C::CloseTab:
        case C::SwitchTab:
        case C::GoBack:
        case C::GoForward:
        case C::PreviousTab:
        case C::NextTab:
        case C::Quit:
            return {};
    }
    return {};
}

}  // namespace ombrix::app
