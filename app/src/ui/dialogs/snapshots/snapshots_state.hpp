#pragma once

// The snapshot dialog.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct SnapshotDialogState {
    bool snapshot_modal_open = false;
    std::optional<std::string> selected_snapshot;
};

// Its entry in the overlay table.
Overlay snapshots_overlay();

}  // namespace ombrix::app
