#pragma once

#include <cstdint>

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Whether the editor's text before a reload stays one undo step away.
enum class ReloadUndo : uint8_t { Drop, Keep };

// Reads the open note again from disk into the document, the editor and its
// parse; a read failure leaves everything as it was.
void reload_open_note_from_disk(AppWindow& w, ui::Context<AppWindow>& cx,
                                ReloadUndo undo = ReloadUndo::Drop);

}  // namespace ombrix::app
