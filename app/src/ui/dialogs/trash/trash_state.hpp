#pragma once

// The trash dialog.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

struct TrashDialogState {
    bool trash_modal_open = false;
};

// Its entry in the overlay table.
Overlay trash_overlay();

}  // namespace ombrix::app
