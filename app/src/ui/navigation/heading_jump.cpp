// Jumping to a heading of the open note.

#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void jump_to_heading(AppWindow& w, std::string_view heading, WindowCx& cx) {
    DocumentState& d = w.doc;
    // Recorded before the view is checked, so it is set for other kinds of view too.
    w.doc.jump_heading = std::string(heading);
    if (d.view_kind != ViewKind::Markdown) return;
    // The first ATX heading line whose text (after the hashes) is `heading`.
    size_t start = 0;
    const std::string& text = d.raw_text;
    // `<=` lets an empty text, or the empty line after a final newline, pass through once; the
    // check at the loop's end then stops it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        size_t hashes = line.find_first_not_of('#');
        // For `## Plan`, `hashes` is 2 and the trimmed rest is `Plan`. A line of hashes alone
        // gives `npos`, and seven hashes are too many. The comparison is exact, including case.
        if (hashes > 0 && hashes != std::string_view::npos && hashes <= 6 &&
            core::trim(line.substr(hashes)) == heading) {
            w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
                // An empty range puts the cursor before the first hash, selecting nothing.
                e.selected_range = ByteRange{start, start};
                e.selection_reversed = false;
                ecx.notify();
            });
            scroll_editor_to_byte_offset(w, start, cx);
            break;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    cx.notify();
}

}  // namespace ombrix::app
