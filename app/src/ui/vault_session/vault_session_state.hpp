#pragma once

#include <memory>

#include "ombrix/ui/app.hpp"
#include "shell_state/state_file_writer.hpp"

namespace ombrix::app {

// What the window keeps about the open vault's session beside its notes.
struct VaultSessionState {
    // Writes the vault's state file off the interface thread.
    std::unique_ptr<StateFileWriter> state_writer = std::make_unique<StateFileWriter>();
    // The notes the first index read still enter the note cache, a slice
    // per turn of the event loop (see background_index.hpp).
    bool note_cache_filling = false;
    // A scan for the vault's encrypted files runs on the background pool.
    bool encrypted_scan_running = false;
    // A folder import runs on the background pool; the interval shows its
    // progress in the status bar until it ends.
    bool import_running = false;
    ui::Task import_progress;
    // Hands freed memory back once more a moment after vault-wide work
    // ended, when the views of what was left have been drawn away too.
    ui::Task late_release;
};

}  // namespace ombrix::app
