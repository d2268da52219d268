#pragma once

// The note password dialog (unlock or encrypt) and the passwords the window
// holds for encrypted notes, in memory only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/app.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

class AppWindow;
struct Overlay;

enum class PasswordDialogMode : uint8_t { Unlock, Encrypt };

struct PasswordDialogState {
    bool password_dialog_open = false;
    PasswordDialogMode password_dialog_mode = PasswordDialogMode::Unlock;
    std::optional<std::filesystem::path> password_dialog_target;
    // Shown in the dialog; cleared when it opens.
    std::optional<std::string> password_dialog_error;
    // Masked: its text is never drawn, copied or logged.
    EditorInput password_input;
    // The password given last; tried on encrypted notes that have none of
    // their own yet. Never written anywhere.
    std::optional<std::string> master_password;
    // The password each note was unlocked or encrypted with this session.
    std::map<std::filesystem::path, std::string> note_passwords;
};

// Its entry in the overlay table.
Overlay password_overlay();

// Opens the dialog for `target` with an empty input and no message.
void open_password_dialog(AppWindow& w, const std::filesystem::path& target,
                          PasswordDialogMode mode, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
