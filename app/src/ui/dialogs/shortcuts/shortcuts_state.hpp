#pragma once

// The keyboard shortcut sheet.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;
struct Overlay;

struct ShortcutSheetState {
    bool shortcuts_open = false;
    // Filter text as last copied from its input.
    std::string shortcut_filter;
    EditorInput shortcut_filter_input;
    // The chosen category chip (0 = all); kept from one opening to the next.
    size_t shortcuts_category = 0;
    // Read by the sheet's drawing only.
    std::pair<float, float> shortcut_sheet_offsets{0, 0};
};

// Its entry in the overlay table.
Overlay shortcuts_overlay();

// Closes the other dialogs and opens the sheet with an empty filter (the
// chip stays); its input takes focus when a window is given.
void open_shortcuts_modal(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

void handle_shortcut_filter_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                        ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
