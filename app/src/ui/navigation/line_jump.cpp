// Jumping to a line of the open note by its whole-file line number, as the
// task lists and backlink rows do.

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
            break;
    }
    return {fmt::format("已跳转至第 {} 行", line), fmt::format("Jumped to line {}", line)};
}

}  // namespace

void jump_to_active_raw_line(AppWindow& w, size_t line, LineJumpFrom from, ui::Window* window,
                             WindowCx& cx) {
    DocumentState& d = *w.doc;
    if (d.is_editing) d.raw_text = w.editor_text(d.editor, cx.app());
    std::optional<std::string_view> header;
    if (d.frontmatter_block) header = *d.frontmatter_block;
    auto [start, end] = compute_body_line_range(header, d.raw_text, line);
    d.is_editing = true;
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        std::string_view text = d.raw_text;
        size_t a = std::min(start, text.size());
        size_t b = std::min(end, text.size());
        while (a > 0 && !core::is_char_boundary(text, a)) --a;
        while (b > 0 && !core::is_char_boundary(text, b)) --b;
        e.selected_range = ByteRange{a, std::max(a, b)};
        e.selection_reversed = false;
        ecx.notify();
    });
    if (window) d.editor.focus.focus(*window);
    scroll_editor_to_byte_offset(w, start, cx);
    size_t header_lines = d.frontmatter_block
                              ? static_cast<size_t>(std::count(d.frontmatter_block->begin(),
                                                               d.frontmatter_block->end(), '\n'))
                              : 0;
    size_t shown = line > header_lines ? line - header_lines : 0;
    set_status(w, line_jump_status(from, std::max<size_t>(shown, 1)));
    cx.notify();
}

}  // namespace ombrix::app
