#pragma once

// Editing the open note's front matter from the preview's properties panel.
// Every change rewrites the header from the parsed front matter (no header
// at all when nothing is left) and saves the note at once; the body is
// written as it stands, so unsaved edits of it are kept.

#include <functional>
#include <string_view>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/window.hpp"
#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::app {

class AppWindow;

// Applies `edit` to the front matter, rewrites the header and saves.
void edit_frontmatter(AppWindow& w, const std::function<void(vault::Frontmatter&)>& edit,
                      ui::Context<AppWindow>& cx);

// Rewrites the header from the front matter and saves the note. A header
// that must not be changed (`vault::header_change_refused`) is left as it
// is: the front matter is read back from it, a toast says why, nothing is
// written (false).
bool rewrite_frontmatter_and_save(AppWindow& w, ui::Context<AppWindow>& cx);

// Steps `status` (none or other → todo → doing → done → removed) and says
// so in the status text.
void cycle_frontmatter_status(AppWindow& w, ui::Context<AppWindow>& cx);

// The add row's text, trimmed: empty closes the row; "key: value" sets a
// property (title, tags, aliases or a free one); anything else adds a tag.
// Then the input is cleared, the row closed, the header rewritten and the
// note saved.
void submit_frontmatter_property(AppWindow& w, ui::Context<AppWindow>& cx);

// Opens the add row with `text` in its input and the keyboard focus there.
void open_property_input(AppWindow& w, std::string_view text, ui::Window* window,
                         ui::Context<AppWindow>& cx);

// The add-row toggle: opening clears the input and focuses it; closing
// keeps its text.
void toggle_property_input(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx);

// Opens the search dialog on "#tag".
void search_for_tag(AppWindow& w, std::string_view tag, ui::Window* window,
                    ui::Context<AppWindow>& cx);

// Enter in the add row submits it.
void handle_property_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                 ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
