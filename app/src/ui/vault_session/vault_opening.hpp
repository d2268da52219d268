#pragma once

// Opening the start vault beside the rest of the program's start: the scan
// of a large vault runs on a thread of its own while the UI kit, the fonts
// and the key bindings are set up, and the window is built from it once
// both are ready.

#include <filesystem>
#include <future>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/vault/vault.hpp"
#include "ui/environment.hpp"

namespace ombrix::app {

class AppWindow;

// Opens a vault as a window opens it (the encrypted files are found later,
// on the background pool, see background_index.hpp).
core::Result<vault::Vault> open_vault_for_window(const std::filesystem::path& folder);

// A vault being opened on a thread of its own.
class VaultOpening {
public:
    // Starts opening `folder` at once.
    explicit VaultOpening(std::filesystem::path folder);

    // Waits for the vault; the error when it can neither be found nor
    // created. Once only.
    core::Result<vault::Vault> take();

private:
    std::future<core::Result<vault::Vault>> opened_;
};

// Builds the window entity over a vault opened with `open_vault_for_window`;
// the error of the opening, unchanged, when it failed.
core::Result<ui::Entity<AppWindow>> open_window_on(ui::App& app, core::Result<vault::Vault> opened,
                                                   AppEnvironment env);

}  // namespace ombrix::app
