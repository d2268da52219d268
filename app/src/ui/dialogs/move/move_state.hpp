#pragma once

// The move dialog.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct MoveDialogState {
    std::optional<std::filesystem::path> move_target;
};

// Its entry in the overlay table.
Overlay move_overlay();

}  // namespace ombrix::app
