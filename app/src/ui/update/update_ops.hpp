#pragma once

// Self-update settings the window keeps.

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Writes the automatic-update flag and the feed address to the global
// state. A blank address is written as the default feed address (the
// window's own field stays as typed); write failures are logged only.
void persist_update_settings(AppWindow& w);

// Flips automatic update checks, saves them with the feed address and says
// so in the status text.
void toggle_auto_update(AppWindow& w, ui::Context<AppWindow>& cx);

// Every change of the feed input is saved to the global state at once
// (surrounding blanks dropped); Enter starts an update check.
void handle_update_feed_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                    ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
