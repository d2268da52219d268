#pragma once

// The note editor's per-note sessions: text, undo and redo, selection and
// the editor's and preview's scroll offsets, kept in memory per path while
// the window lives.

#include <filesystem>
#include <span>
#include <string_view>

#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Stores the open note's editor session and scroll offsets under its path,
// marked unsaved while the note has unsaved edits; nothing when no note is
// open (a note behind the agent or terminal view with unsaved edits counts).
void save_active_editor_session(AppWindow& w, ui::App& app);

// Puts `text` into the note editor with the stored session of `path` (its
// undo history and selection; when the text differs from the session's,
// the text wins and one undo brings the session's back) and scrolls the
// editor and the preview to the stored offsets; without a stored session
// the text alone, both at the top.
void load_or_restore_editor_session(AppWindow& w, const std::filesystem::path& path,
                                    std::string_view text, ui::App& app);

// After the program rewrote notes on disk (the links of a rename or move, a
// tag rename, a ticked task, a linked mention): each stored session of a
// note, the window's and the other panes', whose text differs from the
// note's body on disk takes that body as its own, so that opening the note
// again offers no undo back to the old text; a clean note shown in a pane
// that is not active takes that text (and front matter) to draw too.
// Sessions and panes left with unsaved edits, and notes that cannot be
// read, are left as they are.
void take_rewritten_notes(AppWindow& w);
// The same for the notes at `written` only, when the program knows which
// notes it rewrote: the others are not read again.
void take_rewritten_notes(AppWindow& w, std::span<const std::filesystem::path> written);

}  // namespace ombrix::app
