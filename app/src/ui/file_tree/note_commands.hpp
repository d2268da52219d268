#pragma once

// Note commands beside the file tree: time-stamped notes, notes for links
// that point nowhere yet, stepping between daily notes, and copying the
// open note's wiki-link, Markdown or path.

#include <cstdint>
#include <string_view>

#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// Creates a note in the vault root named by the minute ("202603011405",
// the next free name; "Zettel" when the clock fails) with front matter
// (id, created, tags: [zettel]) and the stamp as heading, opens it for
// editing and says "已创建唯一编码笔记 {name}". A refused write is shown
// in the status bar.
void create_unique_note(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

// Whether a link name names an attachment (an image, a PDF, a board, a
// sound or video file) rather than a note: no note is made for it.
bool link_names_attachment(std::string_view link_name);

// Opens the note a link name points at; when there is none, writes
// "<name>.md" in the vault root with a short starter text first. Blank
// names do nothing; names that leave the vault are refused with a status.
// Closes the statistics dialog once a note opens.
void create_missing_note_from_link(AppWindow& w, std::string_view link_name,
                                   ui::Context<AppWindow>& cx);

// Opens the daily note `day_offset` days from the open daily note (from
// today when the open document is not a daily note) and pages the calendar
// to its month. Nothing when no date is known.
void open_adjacent_daily_note(AppWindow& w, int64_t day_offset, ui::Window* window,
                              ui::Context<AppWindow>& cx);

// Copies "[[title]]" of the open document; nothing for a blank title.
void copy_current_wikilink(AppWindow& w, ui::Context<AppWindow>& cx);

enum class MarkdownCopy : uint8_t { Body, WithFrontmatter };
// Copies the open note's text as the window holds it (unsaved edits too),
// with its front-matter block in front for WithFrontmatter. Documents that
// are not notes get a warning instead.
void copy_current_note_markdown(AppWindow& w, MarkdownCopy what, ui::Context<AppWindow>& cx);

// Copies the open document's path relative to the vault root (the whole
// path outside it); nothing when no document is open.
void copy_current_relative_path(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
