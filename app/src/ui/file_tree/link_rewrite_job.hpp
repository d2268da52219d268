#pragma once

// The rewriting of the links that named a renamed or moved entry, run so
// that the window stays live: the files the window shows are written at
// once, the rest on the background pool, and the vault's cache, the link
// graph, the editor sessions and the status bar follow when they are
// written. One rewrite is in flight at a time; any command that reads or
// writes notes finishes it first (`finish_link_rewrite`).

#include <cstdint>
#include <memory>

#include "ombrix/ui/app.hpp"
#include "ombrix/vault/links.hpp"

namespace ombrix::app {

class AppWindow;

// Which command moved the entry, for the status bar.
enum class MovingCommand : uint8_t { Rename, Move };

// The rewrite in flight, shared with its background task.
struct LinkRewriteJob;

// Writes `rewrite` (planned just after the entry moved): the notes and
// boards the window shows now, the rest in the background. The status bar
// says how many files were updated when all are written.
void start_link_rewrite(AppWindow& w, vault::LinkRewrite rewrite, MovingCommand command,
                        ui::Context<AppWindow>& cx);

// Waits for the rewrite in flight, if any, to be written and applies it,
// so that what follows reads the notes as they now are.
void finish_link_rewrite(AppWindow& w, ui::Context<AppWindow>& cx);

// Waits for the rewrite in flight, if any, to be written (it is applied
// later, on its own), so that a save that follows is the last write of its
// file.
void wait_for_link_rewrite(AppWindow& w);

}  // namespace ombrix::app
