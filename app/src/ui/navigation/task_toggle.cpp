// Ticking a task from the preview: only the box on the task's own line
// changes, the rest of the note stays exactly as written.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "note_text/block_edits.hpp"
#include "i18n/pick_text.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void toggle_checklist_item(AppWindow& w, size_t block_index, WindowCx& cx) {
    DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown) return;
    if (block_index >= d.document.blocks.size()) return;
    const markdown::Block& shown = d.document.blocks[block_index];
    if (!shown.kind.is<markdown::BlockKind::Todo>()) return;
    if (d.is_editing) d.raw_text = w.editor_text(d.editor, cx.app());

    // The text may have changed since the preview was drawn: tick only a
    // task that is still where it was shown.
    auto current = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    bool still_there = block_index < current.blocks.size() &&
                       current.blocks[block_index].kind.is<markdown::BlockKind::Todo>() &&
                       current.blocks[block_index].text == shown.text;
    std::optional<std::string> ticked;
    if (still_there) ticked = toggle_task_in_body(d.raw_text, block_index);
    if (!ticked) {
        set_status(w, LocalText{"未找到可勾选的未完成待办行", "No open task on that line"});
        d.document = std::move(current);
        cx.notify();
        return;
    }
    d.raw_text = std::move(*ticked);
    // The tick is the note's text from now on: an undo in the source view
    // never takes it back unseen.
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.take_rewritten_text(d.raw_text, ecx);
    });
    d.note_dirty = true;
    save_current_note(w, cx);
    cx.notify();
}

void click_checklist_item(AppWindow& w, size_t block_index, WindowCx& cx) {
    PreviewState& p = *w.preview;
    const uint64_t click = ++p.task_clicks;
    p.pending_task_tick = PreviewState::PendingTaskTick{block_index, w.doc->path, click};
    cx.timer(kTaskTickWait, [click](AppWindow& win, WindowCx& tcx) {
          auto& pending = win.preview->pending_task_tick;
          if (!pending || pending->click != click) return;
          const PreviewState::PendingTaskTick tick = std::move(*pending);
          pending.reset();
          if (win.doc->path != tick.note || win.doc->is_editing) return;
          toggle_checklist_item(win, tick.block_index, tcx);
      }).detach();
}

}  // namespace ombrix::app
