#pragma once

// What the window does with the note editor's events.

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

void handle_note_editor_event(AppWindow& w, const MarkdownEditorEvent& e,
                              ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
