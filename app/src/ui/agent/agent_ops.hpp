#pragma once

// The agent panel's inputs.

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Copies the command input's text into the state.
void handle_agent_command_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                      ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
