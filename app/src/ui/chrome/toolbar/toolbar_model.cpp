#include "ui/chrome/toolbar/toolbar_model.hpp"

namespace ombrix::app {

ToolbarControls toolbar_controls(bool markdown_note, bool graph_view) {
    return {.source_preview_split = markdown_note,
            .note_actions = markdown_note && !graph_view,
            .right_group = !graph_view};
}

ModeButtons active_mode(bool markdown_note, bool graph_view, bool is_editing, bool split_preview) {
    bool note = markdown_note && !graph_view;
    return {.source = note && is_editing && !split_preview,
            .preview = note && !is_editing,
            .split = note && is_editing && split_preview,
            .graph = graph_view};
}

}  // namespace ombrix::app
