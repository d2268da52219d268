// Jumping to a line of the open note by the number its editor shows, as
// the task lists, backlink rows and search hits do.

#include <fmt/core.h>

#include <algorithm>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "note_text/note_text.hpp"

namespace ombrix::app {

namespace {

LocalText line_jump_status(LineJumpFrom from, size_t line) {
    switch (from) {
        case LineJumpFrom::Backlink:
            return {fmt::format("已跳转至反链第 {} 行", line),
                    fmt::format("Jumped to backlink line {}", line)};
        case LineJumpFrom::Task:
            return {fmt::format("已跳转至待办第 {} 行", line),
                    fmt::format("Jumped to task line {}", line)};
        case LineJumpFrom::Search:
            // Search hits take the plain wording after the switch, which names no source.
            break;
    }
    return {fmt::format("已跳转至第 {} 行", line), fmt::format("Jumped to line {}", line)};
}

}  // namespace

void jump_to_note_line(AppWindow& w, size_t line, LineJumpFrom from, ui::Window* window,
                       WindowCx& cx) {
    DocumentState& d = *w.doc;
    // While editing, the editor holds the newest text. It is copied into raw_text first, so the
    // line range is measured in the same text the selection is then made in.
    if (d.is_editing) d.raw_text = w.editor_text(d.editor, cx.app());
    auto [start, end] = body_line_range(d.raw_text, line);
    d.is_editing = true;
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        std::string_view text = d.raw_text;
        // Both offsets are held inside the text and then stepped back to the start of a UTF-8
        // character, so the selection never splits one: within a two-byte "é" at the start, offset
        // 1 becomes 0.
        size_t a = std::min(start, text.size());
        size_t b = std::min(end, text.size());
        while (a > 0 && !core::is_char_boundary(text, a)) --a;
        while (b > 0 && !core::is_char_boundary(text, b)) --b;
        // The max keeps the range from running backwards; an end before the start gives an empty
        // selection at a.
        e.selected_range = ByteRange{a, std::max(a, b)};
        e.selection_reversed = false;
        ecx.notify();
    });
    if (window) d.editor.focus.focus(*window);
    scroll_editor_to_byte_offset(w, start, cx);
    set_status(w, line_jump_status(from, std::max<size_t>(line, 1)));
    cx.notify();
}

}  // namespace ombrix::app
