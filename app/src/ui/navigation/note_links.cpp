// Following a wiki-link from the preview: opening its note, the hover card,
// and jumping to a heading of the open note.

#include <algorithm>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_ops.hpp"
#include "note_text/hover_card_text.hpp"
#include "ombrix/core/path.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

namespace {

// The note name of a link target: the part before '#', trimmed.
std::string_view link_note_name(std::string_view target) {
    return core::trim(target.substr(0, target.find('#')));
}

// The word count of a note's body, counted once per version of its text.
size_t hover_word_count(NavigationState& nav, const std::filesystem::path& path,
                        const vault::CachedNoteEntry& note) {
    auto& kept = nav.hover_word_counts;
    auto same_version = [&](const HoverWordCount& c) {
        const auto& owner = note.text_owner();
        return !c.text_owner.owner_before(owner) && !owner.owner_before(c.text_owner) &&
               c.text == note.raw().data() && c.text_size == note.raw().size();
    };
    auto it = std::find_if(kept.begin(), kept.end(),
                           [&](const HoverWordCount& c) { return c.path == path; });
    if (it != kept.end() && same_version(*it)) {
        std::rotate(kept.begin(), it, it + 1);
        return kept.front().words;
    }
    if (it != kept.end()) kept.erase(it);
    kept.insert(kept.begin(), HoverWordCount{.path = path,
                                             .text_owner = note.text_owner(),
                                             .text = note.raw().data(),
                                             .text_size = note.raw().size(),
                                             .words = hover_card_word_count(note.body())});
    if (kept.size() > kHoverWordCountsKept) kept.pop_back();
    return kept.front().words;
}

}  // namespace

void open_note_link(AppWindow& w, std::string_view target, WindowCx& cx) {
    std::string_view name = link_note_name(target);
    if (name.empty()) return;
    std::filesystem::path path =
        find_path_for_note(w, name).value_or(w.vault.root() / (std::string(name) + ".md"));
    // A link may name an attachment ("files/manual.pdf"): opened as its kind.
    open_file_by_path_internal(w, path, vault::NodeType::Other, cx);
    size_t hash = target.find('#');
    std::string_view heading =
        hash == std::string_view::npos ? std::string_view() : core::trim(target.substr(hash + 1));
    if (hash == std::string_view::npos) {
        w.doc->jump_heading.reset();
    } else if (!heading.empty()) {
        jump_to_heading(w, heading, cx);
    }
    cx.notify();
}

void show_hover_preview(AppWindow& w, std::string_view target, WindowCx& cx) {
    std::string_view name = link_note_name(target);
    if (name.empty()) return;
    auto path = find_path_for_note(w, name);
    if (!path || *path == w.doc->path) return;
    // The note is read through the cache without copying its body; only
    // the excerpt is taken from it on every hover.
    auto note = w.vault.read_cached_note(*path);
    if (!note) return;
    std::optional<std::string> stem = core::file_stem(*path);
    w.nav->hover_preview = HoverPreviewState{
        .title = stem.value_or(std::string(name)),
        .path = *path,
        .excerpt = hover_card_excerpt(note->body()),
        .word_count = hover_word_count(*w.nav, *path, *note),
    };
    cx.notify();
}

void jump_to_heading(AppWindow& w, std::string_view heading, WindowCx& cx) {
    DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown) return;
    auto index = find_heading(d.document.blocks, heading);
    if (!index) return;
    d.jump_heading = d.document.blocks[*index].text;
    if (d.is_editing) {
        const std::string needle = d.document.blocks[*index].text;
        std::optional<size_t> start;
        w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            auto ranges = e.find_occurrences(needle);
            if (ranges.empty()) return;
            e.selected_range = ranges.front();
            e.selection_reversed = false;
            start = ranges.front().start;
            ecx.notify();
        });
        if (start) scroll_editor_to_byte_offset(w, *start, cx);
    }
    // Every fold above the heading opens, so the jump lands on it; the
    // heading itself is shown unfolded too.
    if (auto it = w.preview->folded_headings.find(d.path); it != w.preview->folded_headings.end()) {
        it->second.erase(it->second.begin(), it->second.lower_bound(*index));
        if (it->second.empty()) w.preview->folded_headings.erase(it);
    }
    unfold_heading(w, *index, cx);
    scroll_preview_to_block(w, *index);
    cx.notify();
}

}  // namespace ombrix::app
