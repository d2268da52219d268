// Folding or unfolding every heading of the open note at once.

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

// Replaces the open note's set of folded block indices: the old entry is dropped first, because
// emplace would not overwrite it, and folding then inserts the index of each heading block. A note
// without headings gets no entry, yet the status message is still set and a redraw requested.
void toggle_fold_all_headings(AppWindow& w, bool fold, WindowCx& cx) {
    auto& folded = w.preview->folded_headings;
    folded.erase(w.doc->path);
    if (fold) {
        std::set<size_t> headings;
        const auto& blocks = w.doc->document.blocks;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].kind.is<markdown::BlockKind::Heading>())
                headings.insert(headings.end(), i);
        }
        if (!headings.empty()) folded.emplace(w.doc->path, std::move(headings));
    }
    if (fold) {
        set_status(w,
                   LocalText{"已折叠当前文档所有章节标题", "Folded all headings in current note"});
    } else {
        set_status(
            w, LocalText{"已展开当前文档所有章节标题", "Unfolded all headings in current note"});
    }
    cx.notify();
}

}  // namespace ombrix::app
