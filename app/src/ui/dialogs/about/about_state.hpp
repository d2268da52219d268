#pragma once

// The About card: what the program is and which version runs.

#include "ui/overlays.hpp"

namespace ombrix::app {

struct AboutDialogState {
    bool about_open = false;
};

// Its entry in the overlay table.
Overlay about_overlay();

// Closes the other dialogs and shows the card.
void open_about_dialog(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
