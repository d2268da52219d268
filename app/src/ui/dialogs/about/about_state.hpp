#pragma once

// The About card: what the program is and which version runs.

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;
struct Overlay;

struct AboutDialogState {
    bool about_open = false;
};

// Its entry in the overlay table.
Overlay about_overlay();

// Closes the other dialogs and shows the card.
void open_about_dialog(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
