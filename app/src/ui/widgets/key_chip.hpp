#pragma once

// Key chips for a shortcut label such as "Cmd+Shift+P": one chip per key,
// alternatives written "A / B" separated by a "/".

#include <string>
#include <string_view>
#include <vector>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/text_system.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app::widgets {

// The chips' texts, one list per alternative. Alternatives are split only
// at " / ", so a label whose key is the slash ("Cmd+/") stays one; keys
// are split at "+" (empty pieces kept) and trimmed. Keys are named as
// `display_key_name` names them on Linux ("Cmd", "Meta", "Command", "Ctrl"
// and "Control" all show "Ctrl", like the menu bar), then some become
// symbols (case-sensitive): "Alt"/"Option" "⌥", "Shift" "⇧",
// "Enter"/"Return" "↵", "Backspace"/"Delete" "⌫", "Tab" "⇥",
// "Esc"/"Escape" "Esc", arrows "↑↓←→"; any other key as written.
std::vector<std::vector<std::string>> shortcut_chip_texts(std::string_view label);

// The chips as a row: groups 0.25 rem apart, a "/" between alternatives.
ui::Div key_chips(std::string_view label, const ThemeRoles& roles);

// The width key_chips(label) takes, measured with `text`; 0 for no keys.
float key_chips_width(std::string_view label, ui::TextSystem& text);

}  // namespace ombrix::app::widgets
