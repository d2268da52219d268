#pragma once

// Inline completion in the note editor: the candidates at the caret, the
// highlighted row and accepting one.

#include <cstdint>
#include <optional>
#include <string_view>

#include "editor_tools/inline_completion.hpp"
#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

// The candidates for the prefix before the note editor's caret, none
// unless a note is open in the source editor. The first prefix found
// decides ("[[", then "#", then "/" without a selection), even when it
// yields nothing. Vault lists come from the kept lists, never from a walk
// of the vault per call. Changes nothing visible. Candidates with no items
// are still loading: the tags need every note, so until the vault's first
// index and the note cache have landed "#" gives none and the panel says it
// is loading (it is drawn again when they land).
std::optional<InlineCandidates> current_inline_candidates(AppWindow& w, const ui::App& app);

// Opens or closes the popup by whether candidates exist; closing puts the
// highlight back on the first row.
void refresh_autocomplete_state(AppWindow& w, ui::Context<AppWindow>& cx);

// Moves the highlight `step` rows, wrapping both ways.
void step_autocomplete_selection(AppWindow& w, int64_t step, ui::Context<AppWindow>& cx);

// Puts a candidate in place of the typed prefix (a slash command's
// "__TODAY__" becomes today's date) and closes the popup; the editor takes
// the focus when a window is given.
void apply_inline_completion_item(AppWindow& w, InlineCompletionKind kind, std::string_view insert,
                                  ui::Window* focus, ui::Context<AppWindow>& cx);

// Accepts the highlighted row (the first when the highlight is past the end).
void apply_selected_inline_completion(AppWindow& w, ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
