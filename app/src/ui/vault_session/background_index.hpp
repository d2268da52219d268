#pragma once

// The link graph of a newly opened window, built on the background pool so
// the first frame does not wait for it.

#include <memory>

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Hands the window's graph a full index of the vault as its tree stands now
// and builds it on the background pool: every note is read once, in
// parallel, and parsed as the note cache parses it. Until the index lands,
// any use of the graph takes it first (waiting for it, or building it when
// the job has not started), views that show vault-wide data draw their
// loading state, and the vault-sync task leaves the watcher's events
// queued. When it lands on the interface thread the graph is taken at once
// and the notes it read enter the note cache a slice per turn of the event
// loop, so no frame waits for all of them (unless the tree was scanned
// again or the graph was taken early); the vault-wide data counts as
// pending until the last slice is in, and the window is drawn again.
//
// `leaving`, when given, is what the window let go of for this vault (the
// vault left and its graph): the job frees it and hands the memory back
// before it reads a note, so the new vault's data is laid out in the
// memory the old one left whole, not among the old data while it is freed
// (which would leave the process holding far more than it uses).
void index_vault_in_background(AppWindow& w, ui::Context<AppWindow>& cx,
                               std::shared_ptr<void> leaving = nullptr);

// Finds the vault's encrypted files on the background pool when the vault
// waits for that scan (opened without it, or its tree scanned again since);
// until it lands the vault answers from the disk, file by file. One scan
// runs at a time; the window calls this every frame. Landing redraws the
// file tree with its locks.
void scan_encrypted_in_background(AppWindow& w, ui::Context<AppWindow>& cx);

// Hands the memory freed by a large piece of work back to the system, on
// the background pool (see core::release_free_memory).
void release_memory_in_background(ui::Context<AppWindow>& cx);

// True while the window's vault-wide data (the link graph and the warm note
// cache) has not landed yet; views then show their loading state.
bool vault_index_pending(const AppWindow& w);

}  // namespace ombrix::app
