#pragma once

// The search dialog's operations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/vault/search.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// Opens the search dialog on `query`, limited to folder `scope` when given,
// with the current options, lists the hits from the top and focuses the
// input when a window is given.
void open_search_modal_with_query(AppWindow& w, std::string_view query,
                                  std::optional<std::string> scope, ui::Window* window,
                                  ui::Context<AppWindow>& cx);

// The same for a search of the notes' text: "file names only" is turned
// off first (tag searches, searching a selection).
void open_content_search(AppWindow& w, std::string_view query, ui::Window* window,
                         ui::Context<AppWindow>& cx);

// Recomputes the hits from the input. While a note is shown, ":N" lists the
// jump to its line N and "@text" its headings containing the text; an empty
// query without a scope lists the recent files first. The highlight moves
// to the last hit when the list became shorter.
void refresh_search_results(AppWindow& w, ui::Context<AppWindow>& cx);

// What an edit of the dialog's text does: the highlight goes back to the
// first row and the hits are recomputed. The frame that shows them draws
// the dialog alone; the window's parts are kept (unless a heading jump
// parsed the edited note again, which the outline shows).
void search_text_edited(AppWindow& w, ui::Context<AppWindow>& cx);

// Moves the highlight by `step` with wrap-around and scrolls the list to it
// (to its group in the grouped view).
void step_search_selection(AppWindow& w, int64_t step, ui::Context<AppWindow>& cx);

// Closes the dialog and goes to the hit: a heading of the open note, or the
// hit's file (the note already open is not opened again, so its unsaved
// edits stay) and its line.
void open_search_hit(AppWindow& w, const vault::SearchHit& hit, ui::Window* window,
                     ui::Context<AppWindow>& cx);

// Opens the highlighted hit (the first when the highlight is past the end);
// nothing without hits.
void open_selected_search_hit(AppWindow& w, ui::Context<AppWindow>& cx);

// Whether the dialog's query is a jump inside the open note.
bool search_query_is_quick_jump(const AppWindow& w, const ui::App& app);

void handle_search_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                               ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
