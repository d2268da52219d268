#pragma once

// The plugin preferences dialog.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct PluginPreferencesState {
    bool plugin_preferences_open = false;
};

// Its entry in the overlay table.
Overlay plugin_preferences_overlay();

}  // namespace ombrix::app
