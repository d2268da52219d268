#pragma once

// Self-update settings the window keeps.

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Every change of the feed input is saved to the global state at once.
void handle_update_feed_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                    ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
