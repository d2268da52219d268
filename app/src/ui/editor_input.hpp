#pragma once

// The handles the window keeps of the editors it embeds: the note editor
// and the single-line inputs of dialogs, filters and panels.

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/input.hpp"

namespace ombrix::app {

// Only named here: the files that reach into an editor include
// markdown_editor/markdown_editor.hpp.
class MarkdownEditor;

// A single-line input or the note editor: the editor entity and the focus
// handle its element tracks.
struct EditorInput {
    ui::Entity<MarkdownEditor> entity;
    ui::FocusHandle focus;
};

}  // namespace ombrix::app
