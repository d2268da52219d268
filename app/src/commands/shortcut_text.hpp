#pragma once

// Shortcut texts as this program shows them on Linux. Labels are written
// the portable way ("Cmd+Shift+P"); on Linux the Cmd key is the Ctrl key,
// so every place that shows a shortcut (menu bar, menus, key chips of the
// palette and the shortcut sheet) goes through these functions.

#include <string>
#include <string_view>
#include <vector>

namespace ombrix::app {

// The name a key of a label shows on Linux: "Cmd", "Command", "Meta",
// "Ctrl" and "Control" are "Ctrl"; "Option" is "Alt"; any other key
// (trimmed) as written. Case-sensitive, like the labels themselves.
std::string display_key_name(std::string_view key);

// A label's alternatives (split at " / " only, so "Cmd+/" stays one) and
// each alternative's keys (split at "+"), as written: blanks kept, empty
// pieces kept. "Cmd+B / Cmd+\\" gives {{"Cmd", "B"}, {"Cmd", "\\"}}.
std::vector<std::vector<std::string_view>> shortcut_label_keys(std::string_view label);

// A label with every key renamed by `display_key_name`: "Cmd+Shift+P" gives
// "Ctrl+Shift+P", "Cmd+B / Cmd+\" gives "Ctrl+B / Ctrl+\". Alternatives
// are separated by " / " and keys by "+"; the text between is kept.
std::string shortcut_display_text(std::string_view label);

// A key binding written the binding way ("cmd-shift-z", "ctrl--",
// "alt-enter") as its shown text ("Ctrl+Shift+Z", "Ctrl+-", "Alt+Enter").
// Modifiers come in the order Ctrl, Alt, Shift whatever their written
// order; "cmd", "ctrl", "control" and "secondary" all mean Ctrl. Letters
// are shown upper case and named keys capitalised ("F1", "Left").
std::string keystroke_display_text(std::string_view keystroke);

// Running text (a locale pack's title, a hint) with its shortcut names as
// Linux shows them: "Cmd+", "Command+" and "Meta+" become "Ctrl+",
// "Option+" becomes "Alt+", and the symbols ⌘, ⌥ and ⇧ become "Ctrl+",
// "Alt+" and "Shift+" ("⌘⇧P" gives "Ctrl+Shift+P"). A symbol that stands
// alone (before a blank or at the end) is dropped with one following blank.
// All other bytes are kept.
std::string shortcut_names_in_text(std::string_view text);

}  // namespace ombrix::app
