#pragma once

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Events of the rename input: Enter confirms the rename.
void handle_rename_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                               ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
