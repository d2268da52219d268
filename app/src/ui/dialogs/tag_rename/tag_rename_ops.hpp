#pragma once

// Renaming a tag in every note of the vault, from the tag rename dialog.

#include <string_view>

#include "markdown_editor/markdown_editor_event.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// A tag as typed: blanks around it and every leading "#" removed.
std::string_view bare_tag(std::string_view tag);

// Opens the dialog for `tag` (bare_tag of it) with the input holding the
// tag, wholly selected, and focused when a window is given. Nothing for a
// tag that is empty once bare.
void start_tag_rename(AppWindow& w, std::string_view tag, ui::Window* window,
                      ui::Context<AppWindow>& cx);

// Closes the dialog and renames its tag to the input's bare text in the
// front matter and body of every note: "标签 #{old} → #{new}（已更新 {n} 篇）".
// An empty name or the same tag changes nothing and says nothing; a name
// with blanks or "#" inside is refused with a status. The open note's
// unsaved edits are saved first (a failed save stops the rename) and the
// note is read back afterwards.
void confirm_tag_rename(AppWindow& w, ui::Context<AppWindow>& cx);

// Enter in the input confirms.
void handle_tag_rename_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                   ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
