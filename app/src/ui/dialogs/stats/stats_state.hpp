#pragma once

// The vault statistics dialog.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct StatsDialogState {
    bool stats_modal_open = false;
};

// Its entry in the overlay table.
Overlay stats_overlay();

}  // namespace ombrix::app
