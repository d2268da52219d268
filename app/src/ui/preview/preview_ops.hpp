#pragma once

// Operations of the rendered preview.

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Selects every block of the preview; nothing for an empty note.
void select_all_preview(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
