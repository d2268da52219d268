/*
 * Takes the zoom step from the stored preview size and passes the two resulting sizes on in turn:
 * to the appearance state, the note editor, the saved state and the status text.
 */
#include "ui/appearance/font_size.hpp"

#include <fmt/core.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void adjust_font_size(AppWindow& w, FontSizeStep step, ui::Context<AppWindow>& cx) {
    ZoomSizes sizes = zoomed_font_sizes(w.appearance->preview_font_size, step);
    float preview = sizes.preview;
    float editor_size = sizes.editor;
    w.appearance->preview_font_size = preview;
    w.update_editor(w.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_font_size(editor_size, ecx);
    });
    // This call gets only the window, so the new preview size has to be in the appearance state
    // before it.
    persist_app_state(w);
    set_status(
        w, LocalText{fmt::format("预览字号: {:.0f}px (编辑字号: {:.0f}px)", preview, editor_size),
                     fmt::format("Preview Font: {:.0f}px (Editor Font: {:.0f}px)", preview,
                                 editor_size)});
    cx.notify();
}

}  // namespace ombrix::app
