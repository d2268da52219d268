#pragma once

// The window's shortcut chords as one table. The window's key handler finds
// the chord a key press makes here, and the menu bar shows each item's
// chord from here, so the keys that act and the keys shown cannot disagree.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ombrix::app {

// What a chord does; the key handler carries each one out.
enum class ChordCommand : uint8_t {
    CommandPalette,
    FileFinder,
    GotoHeading,
    SearchAll,
    FindInNote,
    GotoLine,
    LinkOrPalette,  // wraps the selection as a link, else the palette
    AskAgent,
    SelectAllPreview,   // only while the preview shows a note
    CopyPreview,        // only while the preview shows a note
    BoldOrLeftSidebar,  // bolds the selection, else flips the left sidebar
    LeftSidebar,
    RightSidebar,
    QuickCapture,
    Italic,  // only in the source view
    DailyNote,
    ToggleEdit,
    RevealInTree,
    Terminal,
    NewNote,
    RandomNote,
    Save,
    ShareCard,
    Templates,
    CloseTab,
    Marketplace,
    Settings,
    Shortcuts,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    SwitchTab,  // the digit names the tab
    GoBack,
    GoForward,
    PreviousTab,
    NextTab,
    MoveTabLeft,
    MoveTabRight,
    ToggleGraph,
    ToggleSplit,
    Snapshot,
    Quit,
};

// Which of Cmd and Control a chord needs. On Linux both are the Ctrl key.
enum class ChordMod : uint8_t {
    None,     // none needed; any held is accepted (F1)
    Mod,      // Cmd or Control, either or both
    Control,  // Control itself (Cmd alone does not count)
};

// Whether a modifier must be held, must not be, or does not matter.
enum class Held : uint8_t { No, Yes, Either };

struct Chord {
    // The key as key events name it: a lower-case letter or digit, the
    // typed punctuation ("=", "\\", "`"), or a key name ("f1", "left").
    std::string_view key;
    ChordMod mod = ChordMod::Mod;
    Held shift = Held::Either;
    Held alt = Held::Either;
    ChordCommand command = ChordCommand::CommandPalette;
};

// A key press as the window received it.
struct KeyPress {
    std::string_view key;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;  // the Cmd / Super key
};

// Every chord, in the order they are tried.
std::span<const Chord> chord_table();

// The first chord the press makes, none when it makes none. Letters
// compare without regard to ASCII case.
std::optional<Chord> find_chord(const KeyPress& press);

// The chord written as a shortcut label ("Cmd+Shift+P", "Ctrl+`"), the
// way the command registry writes them.
std::string chord_label(const Chord& chord);

// The shown text of the first chord of `command` ("Ctrl+Shift+P"); empty
// when no chord has it.
std::string chord_display_text(ChordCommand command);

// The id of the registry command a chord runs ("toggle_graph"); empty for
// chords that have no command of their own there (the tab digits, Quit,
// the wraps that fall back to another command).
std::string_view chord_command_id(ChordCommand command);

}  // namespace ombrix::app
