#pragma once

// Operations of the file explorer.

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Unfolds every folder between the vault root and the open file and shows
// the left sidebar.
void reveal_active_file_in_tree(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
