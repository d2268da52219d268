#pragma once

// The keyboard shortcut sheet.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct ShortcutSheetState {
    bool shortcuts_open = false;
    // Filter text as last copied from its input.
    std::string shortcut_filter;
    EditorInput shortcut_filter_input;
    // Read by the sheet's drawing only.
    std::pair<float, float> shortcut_sheet_offsets{0, 0};
};

// Its entry in the overlay table.
Overlay shortcuts_overlay();

// Opens the sheet with an empty filter.
void open_shortcuts_modal(AppWindow& w, ui::Context<AppWindow>& cx);

void handle_shortcut_filter_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                        ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
