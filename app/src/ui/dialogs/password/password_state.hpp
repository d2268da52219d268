#pragma once

// The note password dialog (unlock or encrypt).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct PasswordDialogState {
    bool password_dialog_open = false;
    // Encrypts (else unlocks).
    bool password_dialog_encrypt = false;
    std::optional<std::filesystem::path> password_dialog_target;
    // Shown in the dialog; cleared when it opens.
    std::optional<std::string> password_dialog_error;
    EditorInput password_input;
};

// Its entry in the overlay table.
Overlay password_overlay();

}  // namespace ombrix::app
