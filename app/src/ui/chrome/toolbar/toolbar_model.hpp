#pragma once

// Which controls the document toolbar shows and which view-mode button is
// active, by the open document's kind and the graph view.

namespace ombrix::app {

struct ToolbarControls {
    bool source_preview_split = false;  // the three note modes in the segment
    bool note_actions = false;          // template, slides and the exports
    bool right_group = false;           // encryption, auto-save, save, status, splits
    friend bool operator==(const ToolbarControls&, const ToolbarControls&) = default;
};

// A Markdown note shows the three note modes; its note actions and the right
// group go while the graph view is open. Every other kind shows Graph only,
// with the right group while the graph view is closed.
ToolbarControls toolbar_controls(bool markdown_note, bool graph_view);

struct ModeButtons {
    bool source = false;
    bool preview = false;
    bool split = false;
    bool graph = false;
    friend bool operator==(const ModeButtons&, const ModeButtons&) = default;
};
ModeButtons active_mode(bool markdown_note, bool graph_view, bool is_editing, bool split_preview);

}  // namespace ombrix::app
