// Completing wiki-links, tags and slash commands at the cursor.
#include <fmt/format.h>

#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/text_boundaries.hpp"

namespace ombrix::app {

// Completion needs a bare cursor in a multi-line editor, so a single-line field or a non-empty
// selection yields none.
std::optional<CompletionPrefix> MarkdownEditor::active_wikilink_prefix() const {
    if (single_line || !selected_range.empty()) return std::nullopt;
    return wikilink_prefix_at(content_, cursor());
}

std::optional<CompletionPrefix> MarkdownEditor::active_tag_prefix() const {
    if (single_line || !selected_range.empty()) return std::nullopt;
    return tag_prefix_at(content_, cursor());
}

// The prefix is looked up again here rather than passed in, so a call made after the cursor has
// left the link does nothing.
void MarkdownEditor::complete_wikilink(std::string_view name, EditorContext& cx, bool focus) {
    auto prefix = active_wikilink_prefix();
    if (!prefix) return;
    size_t at = cursor();
    // Brackets already standing after the cursor are kept and not typed a second time.
    bool closed = std::string_view(content_).substr(at, 2) == "]]";
    std::string replacement(name);
    if (!closed) replacement += "]]";
    apply_text_edit(prefix->offset, at, replacement, cx);
    if (closed) {
        // The kept brackets lie outside the replaced range, so the cursor is moved past them here.
        // In `[[no]]` with the cursor at 4, completing `note` replaces from offset 2 and ends at 2
        // + 4 + 2 = 8.
        size_t after = snap_offset(content_, prefix->offset + name.size() + 2);
        set_selection(after, after, false);
        if (!single_line) cx.emit(MarkdownEditorEvent::CursorMoved{after});
        cx.notify();
    }
    if (focus) cx.focus_editor();
}

void MarkdownEditor::complete_tag(std::string_view tag, EditorContext& cx, bool focus) {
    auto prefix = active_tag_prefix();
    if (!prefix) return;
    // Everything from the prefix offset to the cursor is replaced, so `tag` must be the whole tag
    // and not just its remaining letters. The space after it ends the tag.
    apply_text_edit(prefix->offset, cursor(), fmt::format("{} ", tag), cx);
    if (focus) cx.focus_editor();
}

void MarkdownEditor::complete_slash_command(std::string_view insertion, EditorContext& cx,
                                            bool focus) {
    // The same guard as in the two prefix lookups, repeated because this one calls
    // `slash_prefix_at` directly.
    if (single_line || !selected_range.empty()) return;
    auto prefix = slash_prefix_at(content_, cursor());
    if (!prefix) return;
    apply_text_edit(prefix->offset, cursor(), insertion, cx);
    if (focus) cx.focus_editor();
}

}  // namespace ombrix::app
