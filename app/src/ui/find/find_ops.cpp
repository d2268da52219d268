/*
 * Runs find and replace between three editors: the find input, the replace input and the open
 * note. Each search reads the note editor's text into the shared match list, picks a current index
 * and pushes highlights back into the editor. Replacing searches afresh, builds the new text,
 * stores it in the document and the editor, and then searches once more, because the old byte
 * ranges no longer fit.
 */
#include "ui/find/find_ops.hpp"
#include "i18n/pick_text.hpp"

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/find/find_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// Ranges are byte offsets into the editor's text as it is now, start first and end second; an edit
// to the note makes them stale.
std::vector<FindMatch> search_note(AppWindow& w, const ui::App& app, std::string_view query) {
    std::vector<FindMatch> out;
    for (const ByteRange& r : w.doc->editor.entity.read(app).find_occurrences(query))
        out.emplace_back(r.start, r.end);
    return out;
}

ByteRange as_range(FindMatch m) {
    return {m.first, m.second};
}

// One update of the editor: the highlights, the current match and, when
// asked, the current match selected.
void show_matches(AppWindow& w, std::optional<FindMatch> current, bool select, WindowCx& cx) {
    // Selection is optional so that highlights can be refreshed without disturbing the user's
    // caret. The match is clamped to the content first, since stepping uses a list from an earlier
    // search.
    w.update_editor(w.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        if (select && current) {
            FindMatch m = clamp_match_to_text(e.content(), *current);
            e.selected_range = as_range(m);
            e.selection_reversed = false;
        }
        e.match_ranges.clear();
        e.match_ranges.reserve(w.find->find_matches.size());
        for (const FindMatch& m : w.find->find_matches) e.match_ranges.push_back(as_range(m));
        e.active_match = current ? std::optional<ByteRange>(as_range(*current)) : std::nullopt;
        ecx.notify();
    });
}

// The note's new text after a replacement: into the window, into the editor
// as one undo step, parsed for the preview; the note is now unsaved.
void take_replaced_text(AppWindow& w, std::string text, WindowCx& cx) {
    // The stored text is set first because both the editor and the preview parser are fed from it,
    // which keeps all three in agreement.
    DocumentState& d = *w.doc;
    d.raw_text = std::move(text);
    w.update_editor(d.editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.set_content_with_undo(d.raw_text, ecx);
    });
    d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    d.note_dirty = true;
}

}  // namespace

void open_find_bar(AppWindow& w, ui::Window* window, WindowCx& cx) {
    DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown) return;
    // Matches and selection live in the source editor, so editing mode has to be on before either
    // is read.
    if (!d.is_editing) toggle_edit_mode(w, nullptr, cx);
    std::string selected = d.editor.entity.read(cx.app()).selected_text();
    // A usable selection becomes the query, with the caret after its last byte: a 5-byte query
    // gets the range 5 to 5. Otherwise the previous query stays. This must come before the sync
    // below, which reads the query from the input.
    if (auto query = find_query_from_selection(selected)) {
        w.update_editor(w.find->find_input, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
            e.set_content(*query, ecx);
            e.selected_range = {query->size(), query->size()};
        });
    }
    w.find->find_bar_open = true;
    sync_find_matches(w, FindSync::Reset, cx);
    if (window) w.find->find_input.focus.focus(*window);
    cx.notify();
}

void sync_find_matches(AppWindow& w, FindSync sync, WindowCx& cx) {
    FindState& f = *w.find;
    bool reset = sync == FindSync::Reset;
    f.find_matches = search_note(w, cx.app(), w.editor_text(f.find_input, cx.app()));
    // The result indexes the list directly two lines down, so it must lie below the match count
    // whenever there are matches.
    f.find_match_index = synced_match_index(f.find_match_index, f.find_matches.size(), reset);
    std::optional<FindMatch> current;
    if (!f.find_matches.empty()) current = f.find_matches[f.find_match_index];
    // KeepCurrent neither selects nor scrolls, so typing in the note does not move the caret or
    // the view.
    show_matches(w, current, reset, cx);
    if (reset && current) scroll_editor_to_byte_offset(w, current->first, cx);
    cx.notify();
}

void step_find_match(AppWindow& w, FindDirection direction, WindowCx& cx) {
    FindState& f = *w.find;
    // Besides having nothing to show, an empty list has no valid index to step to.
    if (f.find_matches.empty()) return;
    f.find_match_index = stepped_match_index(f.find_match_index, f.find_matches.size(), direction);
    FindMatch current = f.find_matches[f.find_match_index];
    show_matches(w, current, true, cx);
    scroll_editor_to_byte_offset(w, current.first, cx);
    cx.notify();
}

void replace_current_match(AppWindow& w, WindowCx& cx) {
    FindState& f = *w.find;
    if (w.doc->view_kind != ViewKind::Markdown) return;
    std::string query = w.editor_text(f.find_input, cx.app());
    if (query.empty()) return;
    // The splice below needs ranges that fit the present text, so the list of the last search is
    // not reused.
    f.find_matches = search_note(w, cx.app(), query);
    if (f.find_matches.empty()) return;
    // The new list may be shorter than the one the index was made for: index 4 with 3 matches goes
    // back to 0.
    if (f.find_match_index >= f.find_matches.size()) f.find_match_index = 0;
    std::string replacement = w.editor_text(f.replace_input, cx.app());
    auto text = replace_one_match(w.editor_text(w.doc->editor, cx.app()), f.find_matches,
                                  f.find_match_index, replacement);
    // Without a result the note, its unsaved flag and the status all stay as they are.
    if (!text) return;
    take_replaced_text(w, std::move(*text), cx);
    set_status(w, LocalText{"未保存 *", "Unsaved *"});
    sync_find_matches(w, FindSync::Reset, cx);
}

void replace_all_matches(AppWindow& w, WindowCx& cx) {
    FindState& f = *w.find;
    if (w.doc->view_kind != ViewKind::Markdown) return;
    std::string query = w.editor_text(f.find_input, cx.app());
    if (query.empty()) return;
    // A local list is enough here: it supplies the ranges and the count for the status, and the
    // closing sync refills the shared one from the new text.
    std::vector<FindMatch> matches = search_note(w, cx.app(), query);
    if (matches.empty()) return;
    std::string replacement = w.editor_text(f.replace_input, cx.app());
    take_replaced_text(
        w, replace_all_matches_in(w.editor_text(w.doc->editor, cx.app()), matches, replacement),
        cx);
    set_status(w, replaced_all_status(matches.size()));
    sync_find_matches(w, FindSync::Reset, cx);
}

void close_find_bar(AppWindow& w, WindowCx& cx) {
    w.find->find_bar_open = false;
    w.update_editor(w.doc->editor, cx.app(), [](MarkdownEditor& e, EditorContext& ecx) {
        e.match_ranges.clear();
        e.active_match.reset();
        ecx.notify();
    });
    cx.notify();
}

// Padding of 2 px above and below a 24 px row makes 28 px. The loop goes over pointers so that the
// window's own inputs are used and not copied.
void fit_find_inputs(AppWindow& w, WindowCx& cx) {
    for (const EditorInput* input : {&w.find->find_input, &w.find->replace_input}) {
        w.update_editor(*input, cx.app(), [](MarkdownEditor& e, EditorContext&) {
            // One 24 px row centred in the box.
            e.padding_y = 2;
        });
    }
}

void handle_find_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    if (e.is<MarkdownEditorEvent::Changed>()) {
        // A changed query makes the old index meaningless, so the search starts again at the first
        // match.
        sync_find_matches(w, FindSync::Reset, cx);
    } else if (e.is<MarkdownEditorEvent::Submitted>()) {
        step_find_match(w, FindDirection::Forward, cx);
    }
}

void handle_replace_input_event(AppWindow& w, const MarkdownEditorEvent& e, WindowCx& cx) {
    // Typing here needs no search, since the replacement text has no influence on what matches.
    if (e.is<MarkdownEditorEvent::Submitted>()) replace_current_match(w, cx);
}

}  // namespace ombrix::app
