// Ticking a task from the preview: only the box on the task's own line
// changes, the rest of the note stays exactly as written.

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/markdown_parser.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// Byte range [start, end) of 0-based line `number` (CR kept out), none past the end.
std::optional<std::pair<size_t, size_t>> line_range(std::string_view text, size_t number) {
    std::optional<std::pair<size_t, size_t>> range;
    core::for_each_line<core::LineEnds::LfOrCrLf>(text, [&](const core::TextLine& line) {
        if (line.number != number + 1) return true;
        range = std::pair{line.start, line.start + line.text.size()};
        return false;
    });
    return range;
}

}  // namespace

void toggle_checklist_item(AppWindow& w, size_t block_index, WindowCx& cx) {
    DocumentState& d = w.doc;
    if (d.view_kind != ViewKind::Markdown) return;
    if (block_index >= d.document.blocks.size()) return;
    if (!d.document.blocks[block_index].kind.is<markdown::BlockKind::Todo>()) return;
    if (d.is_editing) d.raw_text = w.editor_text(d.editor, cx.app());

    markdown::MarkdownParser parser;
    auto first_lines = parser.block_first_lines(d.raw_text);
    if (block_index >= first_lines.size()) return;
    auto range = line_range(d.raw_text, first_lines[block_index]);
    if (!range) return;
    std::string_view line(d.raw_text.data() + range->first, range->second - range->first);
    std::string_view task = core::trim_start(line);
    // The parser reads "- [ ] ", "- [x] " and "- [X] " as tasks.
    if (task.size() < 6 || !task.starts_with("- [") || task[4] != ']') return;
    size_t mark = range->first + (line.size() - task.size()) + 3;
    char& box = d.raw_text[mark];
    if (box == ' ') {
        box = 'x';
    } else if (box == 'x' || box == 'X') {
        box = ' ';
    } else {
        return;
    }
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_content_with_undo(d.raw_text, ecx);
    });
    d.note_dirty = true;
    save_current_note(w, cx);
    cx.notify();
}

}  // namespace ombrix::app
