// The editor's key map as data.
#include <array>

#include "markdown_editor/key_map.hpp"

namespace ombrix::app {

namespace {

// The size is part of the type: an extra row without raising 42 does not compile, while a number
// set too high leaves rows with an empty keystroke and action at the end. Each action name must
// match a registered one exactly, or bind_editor_keys fails for the entire map. Many commands
// appear twice, once with cmd and once with ctrl, so a changed shortcut usually needs both rows
// edited. Save and TogglePreview are registered as actions but have no key here.
constexpr std::array<EditorKeyBinding, 42> kKeyMap{{
    {"backspace", "markdown_editor::Backspace"},
    {"delete", "markdown_editor::Delete"},
    {"enter", "markdown_editor::Enter"},
    {"shift-enter", "markdown_editor::NewLine"},
    {"tab", "markdown_editor::Tab"},
    {"shift-tab", "markdown_editor::Outdent"},
    {"left", "markdown_editor::Left"},
    {"right", "markdown_editor::Right"},
    {"up", "markdown_editor::Up"},
    {"down", "markdown_editor::Down"},
    {"shift-left", "markdown_editor::SelectLeft"},
    {"shift-right", "markdown_editor::SelectRight"},
    {"shift-up", "markdown_editor::SelectUp"},
    {"shift-down", "markdown_editor::SelectDown"},
    {"alt-up", "markdown_editor::MoveLineUp"},
    {"alt-down", "markdown_editor::MoveLineDown"},
    {"alt-shift-up", "markdown_editor::DuplicateLineUp"},
    {"alt-shift-down", "markdown_editor::DuplicateLineDown"},
    {"cmd-shift-k", "markdown_editor::DeleteLine"},
    {"ctrl-shift-k", "markdown_editor::DeleteLine"},
    {"cmd-/", "markdown_editor::ToggleComment"},
    {"ctrl-/", "markdown_editor::ToggleComment"},
    {"cmd-l", "markdown_editor::ToggleCheckbox"},
    {"ctrl-l", "markdown_editor::ToggleCheckbox"},
    {"alt-enter", "markdown_editor::FollowWikiLink"},
    {"cmd-a", "markdown_editor::SelectAll"},
    {"ctrl-a", "markdown_editor::SelectAll"},
    {"cmd-v", "markdown_editor::Paste"},
    {"ctrl-v", "markdown_editor::Paste"},
    {"cmd-c", "markdown_editor::Copy"},
    {"ctrl-c", "markdown_editor::Copy"},
    {"cmd-x", "markdown_editor::Cut"},
    {"ctrl-x", "markdown_editor::Cut"},
    {"cmd-z", "markdown_editor::Undo"},
    {"ctrl-z", "markdown_editor::Undo"},
    {"cmd-shift-z", "markdown_editor::Redo"},
    {"ctrl-shift-z", "markdown_editor::Redo"},
    {"ctrl-y", "markdown_editor::Redo"},
    {"home", "markdown_editor::Home"},
    {"end", "markdown_editor::End"},
    {"cmd-left", "markdown_editor::Home"},
    {"cmd-right", "markdown_editor::End"},
}};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run and repeated
// calls copy nothing.
std::span<const EditorKeyBinding> editor_key_map() {
    return kKeyMap;
}

}  // namespace ombrix::app
