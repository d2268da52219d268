#pragma once

// The vault the window works on: loading its state into the features,
// switching vaults, the recent-vault list and the state file.

#include <cstdint>
#include <filesystem>

#include "ombrix/ui/app.hpp"
#include "shell_state/persisted_state.hpp"

namespace ombrix::app {

class AppWindow;

// When `load_vault_bound_state` builds the link graph.
enum class GraphIndexing : uint8_t {
    // Right away, after filling the note cache.
    Now,
    // Not: the caller handed the graph a deferred index already.
    Deferred,
};

// Loads the link graph (see `GraphIndexing`), the start note and the
// per-vault values into the window; used when the window is built and again
// when the vault changes.
void load_vault_bound_state(AppWindow& w, const PersistedAppState& state, GraphIndexing indexing);

// What the vault's state file would hold now.
PersistedAppState gather_persisted_state(const AppWindow& w);

// Switches to the folder typed in the vault switcher ("~" and "～" read as
// the home folder); the home folder itself and "/" are refused with a
// status and the switcher stays open. Nothing for blank text.
void submit_vault_switch(AppWindow& w, ui::Context<AppWindow>& cx);

// Empties the recent-vault list, here and in the global state.
void clear_recent_vaults(AppWindow& w, ui::Context<AppWindow>& cx);

// Asks for a folder and switches to it; nothing when cancelled.
void prompt_open_vault(AppWindow& w, ui::Context<AppWindow>& cx);

// Takes every entry equal to `vault` out of the recent-vault list, here and
// in the global state.
void remove_recent_vault(AppWindow& w, const std::filesystem::path& vault,
                         ui::Context<AppWindow>& cx);

// Copies an outside folder of notes into the open vault on the background
// pool, as `vault::import_folder_into` does (no link followed out of the
// folder, each real folder once, within the default count and size
// limits), showing the files copied so far in the status bar; at the end
// the tree is scanned again, the graph indexed in the background and the
// counts reported, with the limit when one stopped the import. A folder
// that cannot be imported is reported at once; a failure is reported and
// what was copied stays. One import at a time.
void import_external_vault(AppWindow& w, const std::filesystem::path& folder,
                           ui::Context<AppWindow>& cx);

// Opens entry `index` of the list the menu bar was built from; nothing past its end.
void open_recent_vault(AppWindow& w, size_t index, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
