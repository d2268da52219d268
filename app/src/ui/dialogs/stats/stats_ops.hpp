#pragma once

// What the statistics dialog does: its figures, the clean-up and its rows.

#include <cstddef>

#include "ombrix/ui/app.hpp"
#include "ui/dialogs/stats/vault_statistics.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// The dialog's figures, computed now when missing or made for another vault
// or tree generation.
const VaultStatistics& current_vault_statistics(AppWindow& w);

// Drops the figures: the next frame computes them again.
void invalidate_vault_statistics(AppWindow& w);

// Closes the dialog, opens the task's note unless it is the open note in
// the note view, and moves the editor to the task's line.
void jump_to_listed_task(AppWindow& w, size_t index, ui::Window* window,
                         ui::Context<AppWindow>& cx);

// Ticks the listed task off; the dialog stays open with fresh figures.
void complete_listed_task(AppWindow& w, size_t index, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
