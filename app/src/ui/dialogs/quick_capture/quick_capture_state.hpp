#pragma once

// The quick-capture dialog.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct QuickCaptureState {
    bool quick_capture_open = false;
    EditorInput quick_capture_input;
};

// Its entry in the overlay table.
Overlay quick_capture_overlay();

// Opens the dialog with an empty input and focuses it.
void open_quick_capture(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
