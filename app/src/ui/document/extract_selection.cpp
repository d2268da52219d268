// Moving the editor's selection out of the open note into a new note.

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "note_text/note_text.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// `text` is a `PackText` or a `LocalText`, said again after a language switch.
template <typename Text>
void status_and_redraw(AppWindow& w, Text text, WindowCx& cx) {
    set_status(w, std::move(text));
    cx.notify();
}

}  // namespace

void extract_selection_to_note(AppWindow& w, ui::Window* window, WindowCx& cx) {
    DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown || d.path.empty()) {
        return status_and_redraw(w, PackText{.key = "status.markdown_only_extract"}, cx);
    }
    // An encrypted note's text would land in a plain file.
    if (w.vault.is_file_encrypted(d.path)) {
        return status_and_redraw(
            w,
            LocalText{"⚠️ 加密笔记的内容不能提取为未加密的新笔记",
                      "⚠️ An encrypted note's text is not extracted into an unencrypted note"},
            cx);
    }

    std::string selection;
    ByteRange range;
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        // In the preview the editor may hold an older text than the note;
        // its selection then means nothing.
        if (!d.is_editing && e.content() != d.raw_text) e.set_content(d.raw_text, ecx);
        selection = e.selected_text();
        range = e.selected_range;
    });
    if (core::trim(selection).empty()) {
        return status_and_redraw(w, PackText{.key = "status.extract_selection_empty"}, cx);
    }

    std::string title = derive_extracted_note_title(selection);
    std::optional<fs::path> folder;
    if (d.path.has_parent_path() && !d.path.parent_path().empty()) folder = d.path.parent_path();
    auto created = w.vault.create_file_with_ext(folder, title, "md", selection);
    if (!created) {
        // The open note and the selection stay as they were.
        show_toast(w,
                   PackText{.key = "status.extract_failed",
                            .args = {{"error", created.error().full_message()}}},
                   ToastKind::Error, cx);
        return;
    }

    const std::string name = core::file_stem(*created).value_or(title);
    const std::string link = fmt::format("[[{}]]", name);
    d.is_editing = true;
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        if (!e.single_line) e.apply_text_edit(range.start, range.end, link, ecx);
    });
    d.raw_text = w.editor_text(d.editor, cx.app());
    d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    d.note_dirty = true;
    if (window) d.editor.focus.focus(*window);

    const bool saved = save_current_note(w, cx);
    w.graph.index_vault(w.vault);
    sync_graph_board(w);
    // A failed save has shown its error; the link stays in the editor,
    // unsaved, and the new note holds the text.
    if (saved) {
        show_toast(w, PackText{.key = "status.extract_success", .args = {{"name", name}}},
                   ToastKind::Success, cx);
    }
    cx.notify();
}

}  // namespace ombrix::app
