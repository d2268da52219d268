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
    // The password given last in the open vault; tried on its encrypted
    // files that have none of their own yet, and used to encrypt without
    // asking. Never written anywhere.
    std::optional<std::string> master_password;
    // The password given last in each vault left this session, by vault
    // root: it comes back when the vault is opened again, and is never
    // used in another one.
    std::map<std::filesystem::path, std::string> vault_master_passwords;
    // The password each file (note or board, by absolute path) was
    // unlocked or encrypted with this session. A file is always written
    // with its own, whichever pane or view shows it.
    std::map<std::filesystem::path, std::string> note_passwords;
};

// Its entry in the overlay table.
Overlay password_overlay();

// Opens the dialog for `target` with an empty input and no message.
void open_password_dialog(AppWindow& w, const std::filesystem::path& target,
                          PasswordDialogMode mode, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
