#pragma once

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Reads the open note again from disk into the document, the editor (no
// undo step) and its parse; a read failure leaves everything as it was.
void reload_open_note_from_disk(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
