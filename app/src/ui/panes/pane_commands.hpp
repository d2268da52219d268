#pragma once

// Tab and pane commands. The window shows one open document; every pane
// keeps a copy of what it showed (`PaneSnapshot`), stored when it is left
// and put back when it is entered again. Tab commands act on the active
// pane. Leaving a note with unsaved edits (closing a tab, entering or
// closing a pane) saves it first; when that save fails, the command does
// nothing more and the user stays on the note.

#include <cstddef>

#include "ombrix/ui/app.hpp"
#include "ombrix/workspace/pane.hpp"
#include "ui/panes/panes_state.hpp"

namespace ombrix::app {

class AppWindow;
using PaneCx = ui::Context<AppWindow>;

// Activates tab `index` (a bad index keeps the active one) and shows it.
void switch_tab(AppWindow& w, size_t index, PaneCx& cx);
// Next (+1) or previous (-1) tab, wrapping; nothing with fewer than two.
void step_active_tab(AppWindow& w, int step, PaneCx& cx);
// Closes one unpinned tab (never a pane's last) and shows the new active tab.
void close_tab(AppWindow& w, size_t index, PaneCx& cx);
void close_active_tab(AppWindow& w, PaneCx& cx);
// Closes every unpinned tab but the active one.
void close_other_tabs(AppWindow& w, PaneCx& cx);
// Closes the unpinned tabs after `index`; shows the new active tab when the
// active one was among them.
void close_tabs_to_right(AppWindow& w, size_t index, PaneCx& cx);
void toggle_pin_tab(AppWindow& w, size_t index, PaneCx& cx);
void toggle_active_tab_pin(AppWindow& w, PaneCx& cx);
// Reorders a tab within the active pane.
void move_tab(AppWindow& w, size_t from, size_t to, PaneCx& cx);
// Moves a tab into another pane, which becomes active; the shown document
// does not change.
void move_tab_to_pane(AppWindow& w, size_t index, const workspace::Uuid& target, PaneCx& cx);
// Makes another pane active: stores the current pane's snapshot and
// restores the other's (when it has one).
void focus_pane(AppWindow& w, const workspace::Uuid& id, PaneCx& cx);
// Splits the active pane; the new pane shows the same document.
void split_active_pane(AppWindow& w, workspace::SplitDirection direction, PaneCx& cx);
// Splits with the agent chat, respectively the terminal, in the new pane.
void split_pane_with_ai(AppWindow& w, workspace::SplitDirection direction, PaneCx& cx);
void split_pane_with_terminal(AppWindow& w, workspace::SplitDirection direction, PaneCx& cx);
// Closes a pane when more than one exists; closing the active one shows
// the pane that takes its place.
void close_split_pane(AppWindow& w, const workspace::Uuid& id, PaneCx& cx);

// Whether capturing a snapshot copies the open note's parse or moves it
// (when the window is about to show another snapshot anyway).
enum class ParseHandover { Copy, Move };

// The window's open-document state as a snapshot.
PaneSnapshot capture_active_pane_snapshot(AppWindow& w, ui::App& app,
                                          ParseHandover parse = ParseHandover::Copy);
// Puts a snapshot back as the window's state. A clean Markdown or board
// snapshot is read again from its file, so it shows what is on disk now.
void restore_pane_snapshot(AppWindow& w, PaneSnapshot snapshot, PaneCx& cx);

}  // namespace ombrix::app
