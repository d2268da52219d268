#pragma once

// The vault switcher and the recent-vault list it shows.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

class AppWindow;
struct Overlay;

struct VaultSwitcherState {
    bool vault_switcher_open = false;
    // Recent vaults, most recent first.
    std::vector<std::filesystem::path> recent_vaults;
    EditorInput vault_path_input;
};

// Its entry in the overlay table.
Overlay vault_switcher_overlay();

// Enter in the path input switches to the typed vault.
void handle_vault_path_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                   ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
