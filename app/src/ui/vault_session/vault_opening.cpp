/*
 * Runs the opening of a vault on its own thread, then builds the window entity from the result,
 * passing an opening error through as a value.
 */
#include "ui/vault_session/vault_opening.hpp"

#include <utility>

#include "ui/app_window.hpp"

namespace ombrix::app {

core::Result<vault::Vault> open_vault_for_window(const std::filesystem::path& folder) {
    return vault::Vault::open(folder, {.defer_encrypted_scan = true});
}

// A future from std::async with this policy blocks in its destructor, so dropping the object
// without take() still waits for the opening to finish.
VaultOpening::VaultOpening(std::filesystem::path folder)
    : opened_(std::async(std::launch::async,
                         [folder = std::move(folder)] { return open_vault_for_window(folder); })) {}

core::Result<vault::Vault> VaultOpening::take() {
    return opened_.get();
}

core::Result<ui::Entity<AppWindow>> open_window_on(ui::App& app, core::Result<vault::Vault> opened,
                                                   AppEnvironment env) {
    if (!opened) return std::unexpected(opened.error());
    return app.make<AppWindow>([&](ui::Context<AppWindow>& cx) {
        return AppWindow::create(std::move(*opened), std::move(env), cx);
    });
}

}  // namespace ombrix::app
