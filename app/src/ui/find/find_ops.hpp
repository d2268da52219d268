#pragma once

// In-note find and replace on the open note while it is shown in the
// source editor. `open_find_bar` is declared in operations.hpp.

#include <cstdint>

#include "editor_tools/find_replace.hpp"
#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::app {

class AppWindow;

// Whether a new search moves to the first match (typing a query) or keeps
// the current one (the note's text changed).
enum class FindSync : uint8_t { KeepCurrent, Reset };

// Searches the note editor's text for the find input's query again and
// puts the highlights in the editor. With Reset the first match becomes
// current, is selected and scrolled to.
void sync_find_matches(AppWindow& w, FindSync sync, ui::Context<AppWindow>& cx);

// Selects the next or previous match of the last search, wrapping at both
// ends, and scrolls to it; nothing without matches.
void step_find_match(AppWindow& w, FindDirection direction, ui::Context<AppWindow>& cx);

// Replaces the current match (searched again now) with the replace input's
// text as typed, as one undo step; the note becomes unsaved and the first
// remaining match current. Nothing for an empty query or no match.
void replace_current_match(AppWindow& w, ui::Context<AppWindow>& cx);

// Replaces every match as one undo step; the note becomes unsaved and the
// status reads "已替换 N 处 *". Nothing for an empty query or no match.
void replace_all_matches(AppWindow& w, ui::Context<AppWindow>& cx);

// Hides the bar and the editor's highlights; the match list stays until the
// next search.
void close_find_bar(AppWindow& w, ui::Context<AppWindow>& cx);

// Sizes the find and replace inputs for their 28 px boxes (made once with
// the window).
void fit_find_inputs(AppWindow& w, ui::Context<AppWindow>& cx);

// The find and replace inputs' events: typing searches, Enter steps to the
// next match (find) or replaces the current one (replace).
void handle_find_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                             ui::Context<AppWindow>& cx);
void handle_replace_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
