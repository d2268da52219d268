#pragma once

// The move dialog.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ui/dialogs/move/move_destinations.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

struct MoveDialogState {
    std::optional<std::filesystem::path> move_target;
    // The folders listed, kept until the tree changes; the list's scroll.
    MoveDestinationCache destinations;
    ui::ScrollHandle destinations_scroll;
    // The entry the list was last shown for; a new entry starts at the top.
    std::optional<std::filesystem::path> listed_for;
};

// Its entry in the overlay table.
Overlay move_overlay();

}  // namespace ombrix::app
