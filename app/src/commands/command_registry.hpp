#pragma once

// The window's 91 named commands, as data. The palette lists them in this
// order, the shortcut sheet lists those with a shortcut label, and every
// way of running a command (palette, sheet, menus, buttons) names it by id.

#include <span>
#include <string_view>

namespace ombrix::app {

// One record of the registry.
struct CommandDefinition {
    std::string_view id;        // snake_case, case-sensitive
    std::string_view shortcut;  // display label such as "Cmd+Shift+F"; empty when none
    std::string_view zh_title;
    std::string_view zh_hint;  // one-line description
    std::string_view en_title;
    std::string_view en_hint;
};

// All records in palette order. The shortcut labels are display text: the
// keys that act are the window's chord table, the editor's key map and the
// global bindings, and a few labels name chords none of them binds.
std::span<const CommandDefinition> command_registry();

// The record of `id` (exact match), none for an unknown id.
const CommandDefinition* find_command(std::string_view id);

}  // namespace ombrix::app
