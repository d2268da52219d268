/*
 * Drives the completion popup of the note editor from the text at the caret. Nothing stores the
 * candidate list: refreshing, stepping and accepting each compute it anew through
 * `current_inline_candidates`. What persists is the editor's `completion_active` flag and the
 * document's selected index, which have to be brought in line with the fresh list. A missing
 * result means no popup, while a result without items means the tags are still loading.
 */
#include "ui/document/inline_completion_ops.hpp"

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/operations.hpp"
#include "ui/vault_session/background_index.hpp"

namespace ombrix::app {

namespace {

CompletionPrefixes prefixes_at_caret(const MarkdownEditor& e) {
    CompletionPrefixes p;
    if (auto link = e.active_wikilink_prefix()) p.wikilink = link->typed;
    if (auto tag = e.active_tag_prefix()) p.tag = tag->typed;
    // A slash command needs a bare caret in a multi-line editor; with text selected, no slash
    // prefix is reported.
    if (!e.single_line && e.selected_range.empty()) {
        size_t caret = e.selection_reversed ? e.selected_range.start : e.selected_range.end;
        if (auto slash = slash_prefix_at(e.content(), caret)) p.slash = slash->typed;
    }
    return p;
}

std::vector<std::string> headings_of(AppWindow& w, const std::filesystem::path& note) {
    std::vector<std::string> out;
    auto read = w.vault.read_note(note);
    // An unreadable note counts as one without headings, so it offers no candidates instead of
    // raising an error.
    if (!read) return out;
    auto tree = markdown::DocumentTree::from_markdown(read->second, note);
    for (const markdown::Block& b : tree.blocks)
        if (b.kind.is<markdown::BlockKind::Heading>()) out.push_back(b.text);
    return out;
}

std::vector<InlineCompletionItem> wikilink_items(AppWindow& w, const std::string& typed) {
    DocumentState& d = *w.doc;
    auto heading = split_heading_query(typed);
    if (!heading) return note_name_items(d.completion_sources.note_stems(w.vault), typed);
    std::optional<std::filesystem::path> note;
    // An empty note name before the heading part means the open note itself. Its headings are read
    // through the vault like any other note's, not taken from the editor's text.
    if (heading->note_name.empty()) {
        if (!d.path.empty()) note = d.path;
    } else {
        note = find_path_for_note(w, heading->note_name);
    }
    if (!note) return {};
    return heading_items(headings_of(w, *note), *heading);
}

}  // namespace

std::optional<InlineCandidates> current_inline_candidates(AppWindow& w, const ui::App& app) {
    DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown || !d.is_editing) return std::nullopt;
    CompletionPrefixes p = prefixes_at_caret(d.editor.entity.read(app));
    InlineCandidates out;
    // The order decides when several prefixes match: a wiki-link wins over a tag, and a tag over a
    // slash command.
    if (p.wikilink) {
        out = {*p.wikilink, InlineCompletionKind::WikiLink, wikilink_items(w, *p.wikilink)};
    } else if (p.tag) {
        // Counting reads every note the cache does not hold yet: while the
        // first index and the cache fill are under way that would be most
        // of them, on this thread. The panel says it is loading and is drawn
        // again when the fill ends.
        if (vault_index_pending(w)) return InlineCandidates{*p.tag, InlineCompletionKind::Tag, {}};
        out = {*p.tag, InlineCompletionKind::Tag,
               tag_items(d.completion_sources.tag_counts(w.vault), *p.tag)};
    } else if (p.slash) {
        // Has to run before `slash_items`, which reads the list this call brings up to date.
        refresh_plugin_slash_commands(w);
        out = {*p.slash, InlineCompletionKind::SlashCommand,
               slash_items(*p.slash, d.plugin_slash_commands, w.appearance->locale)};
    } else {
        return std::nullopt;
    }
    // An empty list closes the popup. The early return for pending tags skips this check, so
    // callers must handle a result that has no items.
    if (out.items.empty()) return std::nullopt;
    return out;
}

void refresh_autocomplete_state(AppWindow& w, WindowCx& cx) {
    bool open = current_inline_candidates(w, cx.app()).has_value();
    // The editor is updated only when the flag really changes, not on every keystroke that leaves
    // the popup as it was.
    if (open != w.doc->editor.entity.read(cx.app()).completion_active) {
        w.update_editor(w.doc->editor, cx.app(),
                        [&](MarkdownEditor& e, EditorContext&) { e.completion_active = open; });
    }
    if (!open) w.doc->completion_selected = 0;
}

void step_autocomplete_selection(AppWindow& w, int64_t step, WindowCx& cx) {
    auto candidates = current_inline_candidates(w, cx.app());
    if (!candidates) {
        // The key came for a popup that no longer has candidates; the refresh clears the flag and
        // the selected index.
        refresh_autocomplete_state(w, cx);
        return;
    }
    if (candidates->items.empty()) return;  // loading: nothing to step through
    w.doc->completion_selected =
        step_completion_index(w.doc->completion_selected, candidates->items.size(), step);
    cx.notify();
}

void apply_inline_completion_item(AppWindow& w, InlineCompletionKind kind, std::string_view insert,
                                  ui::Window* focus, WindowCx& cx) {
    // Only slash commands get the today token expanded; a note name or tag containing the same
    // text is inserted literally.
    std::string text = kind == InlineCompletionKind::SlashCommand
                           ? expand_today_token(insert, w.env.now())
                           : std::string(insert);
    w.update_editor(w.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.completion_active = false;
        switch (kind) {
            case InlineCompletionKind::WikiLink:
                e.complete_wikilink(text, ecx);
                break;
            case InlineCompletionKind::Tag:
                e.complete_tag(text, ecx);
                break;
            case InlineCompletionKind::SlashCommand:
                e.complete_slash_command(text, ecx);
                break;
        }
    });
    w.doc->completion_selected = 0;
    // Callers pass a window when the focus should return to the editor. Accepting by key passes
    // null and leaves the focus alone.
    if (focus) w.doc->editor.focus.focus(*focus);
    cx.notify();
}

void apply_selected_inline_completion(AppWindow& w, WindowCx& cx) {
    auto candidates = current_inline_candidates(w, cx.app());
    if (!candidates) {
        refresh_autocomplete_state(w, cx);
        return;
    }
    if (candidates->items.empty()) return;  // loading: nothing to insert yet
    size_t index = w.doc->completion_selected;
    // The fresh list can be shorter than the one the index was chosen in: index 7 with 3 items
    // falls back to item 0. The reference stays valid through the call below because `candidates`
    // is a local that outlives it.
    const InlineCompletionItem& item =
        candidates->items[index < candidates->items.size() ? index : 0];
    apply_inline_completion_item(w, candidates->kind, item.insert, nullptr, cx);
}

}  // namespace ombrix::app
