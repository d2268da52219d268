#pragma once

// The rename dialog of files and folders (its input also names a new folder).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"

namespace ombrix::app {

struct Overlay;

struct RenameDialogState {
    std::optional<std::filesystem::path> rename_target;
    EditorInput rename_input;
};

// Its entry in the overlay table.
Overlay rename_overlay();

}  // namespace ombrix::app
