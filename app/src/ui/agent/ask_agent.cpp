// Turning to the agent with the open note.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "note_text/hover_card_text.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

// Sends the editor's selection while editing, otherwise the preview's selection. When that is
// blank after trimming, the opening of the note goes instead, cut by first_chars with a limit of
// 800.
void ask_agent_with_selection(AppWindow& w, ui::Window* window, WindowCx& cx) {
    DocumentState& d = *w.doc;
    std::string text;
    if (d.is_editing) {
        w.update_editor(d.editor, cx.app(),
                        [&](MarkdownEditor& e, EditorContext&) { text = e.selected_text(); });
    } else if (w.preview->preview_selected_text) {
        text = *w.preview->preview_selected_text;
    }
    if (core::trim(text).empty()) {
        // The raw text is preferred; the document is written back to Markdown only when there is
        // none.
        std::string whole = d.raw_text.empty() ? d.document.to_markdown() : d.raw_text;
        text = std::string(first_chars(whole, 800));
    }
    send_text_to_acp_agent(w, text, window, cx);
}

}  // namespace ombrix::app
