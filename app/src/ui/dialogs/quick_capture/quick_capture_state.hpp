#pragma once

// The quick-capture dialog.

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;
struct Overlay;

struct QuickCaptureState {
    bool quick_capture_open = false;
    EditorInput quick_capture_input;
};

// Its entry in the overlay table.
Overlay quick_capture_overlay();

// Opens the dialog with an empty input and focuses it.
void open_quick_capture(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

// Appends the input's text as a time-stamped list line to today's daily
// note "Daily/<date>.md" (made from the daily template when missing),
// without opening it; a blank input only closes the dialog. The open daily
// note's unsaved edits are saved first and it is read again afterwards. An
// encrypted daily note, a failed save or a failed write leaves the note as
// it was, reports it in the status and keeps the dialog open with its text.
void submit_quick_capture(AppWindow& w, ui::Context<AppWindow>& cx);

// Enter in the input captures.
void handle_quick_capture_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                      ui::Context<AppWindow>& cx);

// "Daily/<date>.md" of today by the window's clock ("Today" without one).
std::string today_daily_note_date(const AppWindow& w);

}  // namespace ombrix::app
