#pragma once

// The marketplace dialog's operations.

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Copies the query input's text into the state.
void handle_marketplace_query_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                          ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
