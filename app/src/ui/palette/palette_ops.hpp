#pragma once

// Opening the command palette and following its input.

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// Opens the palette with an empty query and the first row selected.
void open_command_palette(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

void handle_palette_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
