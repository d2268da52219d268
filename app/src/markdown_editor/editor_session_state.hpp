#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "markdown_editor/editor_snapshot.hpp"
#include "markdown_editor/undo_history.hpp"

namespace ombrix::app {

// The editor's state the window keeps per open note (in memory only), so a
// note opened again gets its text, undo and redo steps and selection back.
struct EditorSessionState {
    std::string content;
    UndoHistory history;
    size_t selection_start = 0;
    size_t selection_end = 0;
    bool selection_reversed = false;

    // `disk_text`, a rewrite the program made of the note (links after a
    // rename, a ticked task), becomes the session's text: its undo and redo
    // steps go, so that none brings the old text back, and the selection
    // follows the text it was in. Nothing changes when the text is the
    // same (line breaks as "\r\n" count as "\n").
    void take_rewritten_text(std::string_view disk_text);

    // The steps as full snapshots, oldest first.
    std::vector<EditorSnapshot> undo_stack() const { return history.undo_snapshots(content); }
    std::vector<EditorSnapshot> redo_stack() const { return history.redo_snapshots(content); }
};

}  // namespace ombrix::app
