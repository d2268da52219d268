// Registering the editor's actions and key bindings with the UI kit.
#include "markdown_editor/key_map.hpp"

#include <vector>

#include <fmt/format.h>

#include "markdown_editor/editor_action_types.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

namespace {

// Folds over the comma operator, registering one action per type in the order given.
template <typename... A>
void register_all(ui::App& app) {
    (app.register_action<A>(), ...);
}

}  // namespace

// An action has to be listed here before a key can be bound to it, since bind_editor_keys builds
// actions from their registered names.
void register_editor_actions(ui::App& app) {
    namespace me = markdown_editor;
    register_all<me::Up, me::Down, me::Left, me::Right, me::Home, me::End, me::SelectUp,
                 me::SelectDown, me::SelectLeft, me::SelectRight, me::SelectAll, me::Backspace,
                 me::Delete, me::Enter, me::NewLine, me::Tab, me::Outdent, me::Cut, me::Copy,
                 me::Paste, me::Undo, me::Redo, me::Save, me::DeleteLine, me::MoveLineUp,
                 me::MoveLineDown, me::DuplicateLineUp, me::DuplicateLineDown, me::ToggleComment,
                 me::TogglePreview, me::FollowWikiLink, me::ToggleCheckbox>(app);
}

core::VoidResult bind_editor_keys(ui::App& app) {
    // Comes first because the build calls below look actions up by name.
    register_editor_actions(app);
    std::vector<ui::KeyBinding> bindings;
    bindings.reserve(editor_key_map().size());
    for (const EditorKeyBinding& b : editor_key_map()) {
        auto action = app.actions().build(b.action);
        if (!action) {
            // One unknown name gives up the whole map: the return comes before bind_keys, so none
            // of the bindings are installed, though the actions stay registered.
            return core::fail(fmt::format("Unknown editor action \"{}\"", b.action));
        }
        bindings.emplace_back(b.keystroke, *action, kEditorKeyContext);
    }
    return app.bind_keys(std::move(bindings));
}

}  // namespace ombrix::app
