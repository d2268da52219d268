#pragma once

// The settings dialog (its feed input lives with the update state).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

struct SettingsDialogState {
    bool settings_open = false;
};

// Its entry in the overlay table.
Overlay settings_overlay();

}  // namespace ombrix::app
