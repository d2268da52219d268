#pragma once

#include <span>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::ui {
class App;
}

namespace ombrix::app {

inline constexpr std::string_view kEditorKeyContext = "MarkdownEditor";

struct EditorKeyBinding {
    std::string_view keystroke;
    std::string_view action;  // registered action name
};

// The editor's key map in registration order.
std::span<const EditorKeyBinding> editor_key_map();

// Registers the 31 editor actions by name.
void register_editor_actions(ui::App& app);

// Registers the actions and installs the key map, every binding in the
// "MarkdownEditor" context. An error means a binding failed to parse.
core::VoidResult bind_editor_keys(ui::App& app);

}  // namespace ombrix::app
