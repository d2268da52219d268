#pragma once

// The folder delete confirmation.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct DeleteConfirmState {
    std::optional<std::filesystem::path> delete_target;
};

// Its entry in the overlay table.
Overlay delete_confirm_overlay();

}  // namespace ombrix::app
