#pragma once

// The command palette's operations and its rows.

#include <string>
#include <string_view>
#include <vector>

#include "commands/command_filter.hpp"
#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// Closes every dialog and menu (not the find bar, the completion popup or
// the preview's selection), then opens the palette with an empty filter,
// the first row highlighted and the list at its top; the input takes focus
// when a window is given.
void open_command_palette(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

// The palette's rows for the current filter text, in registry order.
std::vector<CommandEntry> palette_entries(const AppWindow& w, const ui::App& app);

// The looked-up command texts of the active locale pack.
PackLookup active_pack_lookup(const AppWindow& w);

// Moves the highlight one row up (-1) or down (+1), wrapping at both ends,
// and scrolls it into view; with no rows the highlight goes to 0.
void step_command_selection(AppWindow& w, int step, ui::Context<AppWindow>& cx);

// Runs the highlighted row's command (the first row when the highlight is
// past the end); nothing with no rows, and the palette stays open.
void execute_selected_command(AppWindow& w, ui::Context<AppWindow>& cx);

// After the filter text changed: the first row is highlighted and the
// palette alone drawn again.
void palette_text_edited(AppWindow& w, ui::Context<AppWindow>& cx);

// Edits reset the highlight; Up and Down step; Enter and Tab run.
void handle_palette_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
