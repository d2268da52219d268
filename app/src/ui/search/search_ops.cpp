#include "ui/search/search_ops.hpp"

#include <chrono>
#include <memory>
#include <stop_token>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "search/search_helpers.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"
#include "ui/palette/palette_state.hpp"
#include "ui/search/search_state.hpp"
#include "ui/vault_session/background_index.hpp"
#include "ui/widgets/search_field.hpp"
#include "ui/window_parts.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Files a slice of a search on the pool looks at between two looks at the
// clock, and how long a slice runs before its hits are shown.
constexpr size_t kSearchStepFiles = 256;
constexpr auto kSearchSliceTime = std::chrono::milliseconds(30);

vault::SearchOptions search_options(const AppWindow& w) {
    const SearchState& s = *w.search;
    // Until the note cache is full the search answers from the file names:
    // reading the notes not cached yet here would hold the window for as
    // long as the background fill takes. The fill runs the search again
    // when it lands (background_index.cpp).
    const bool names_only = s.search_file_names_only || vault_index_pending(w);
    return {s.search_match_case, s.search_whole_word, names_only};
}

// Runs `search` until it ends, `stop` is requested, or `budget` has passed.
void search_for(vault::SnapshotSearch& search, const std::stop_token& stop,
                std::chrono::steady_clock::duration budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    while (!stop.stop_requested() && !search.step(kSearchStepFiles, stop)) {
        if (std::chrono::steady_clock::now() >= until) return;
    }
}

// What a slice of a search leaves for the interface thread.
struct SearchSlice {
    vault::SearchResults results;
    bool done = false;
};

void show_search_results(AppWindow& w, vault::SearchResults results, Cx& cx);

// The next slice of the search of query `serial` on the pool; its hits are
// shown, and the slice after it started, only while that query is still
// the dialog's.
void search_in_background(AppWindow& w, std::shared_ptr<vault::SnapshotSearch> search,
                          uint64_t serial, Cx& cx) {
    std::stop_token stop = w.search->search_stop.get_token();
    cx.background(
          [search, stop] {
              search_for(*search, stop, kSearchSliceTime);
              return SearchSlice{search->results(), search->done()};
          },
          [search, serial](AppWindow& self, SearchSlice slice, Cx& tcx) {
              SearchState& s = *self.search;
              if (s.search_query_serial != serial || !s.search_modal_open) return;
              s.search_running = !slice.done;
              show_search_results(self, std::move(slice.results), tcx);
              redraw_overlay_input(self, s.search_input, tcx.app());
              if (!slice.done) search_in_background(self, search, serial, tcx);
          })
        .detach();
}

// The quick jump the query asks for, only while a note is shown.
std::optional<SearchQuickJump> quick_jump_of(const AppWindow& w, std::string_view query) {
    if (w.doc->view_kind != ViewKind::Markdown || w.doc->path.empty()) return std::nullopt;
    return parse_search_quick_jump(query);
}

// What recomputing the hits changed besides the dialog.
enum class HitsChanged : uint8_t { DialogOnly, Window };

std::vector<vault::SearchHit> heading_hits(AppWindow& w, std::string_view query,
                                           ui::Context<AppWindow>& cx) {
    DocumentState& d = *w.doc;
    if (d.is_editing) {
        // The parse may lag behind the edited text.
        d.raw_text = w.editor_text(d.editor, cx.app());
        d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
    }
    std::vector<NoteHeading> headings;
    for (const auto& block : d.document.blocks) {
        if (const auto* h = block.kind.get_if<markdown::BlockKind::Heading>())
            headings.push_back({block.text, h->level});
    }
    return build_heading_jump_hits(d.path, headings, query);
}

std::vector<RecentFile> recent_list(const AppWindow& w) {
    std::vector<RecentFile> recent;
    for (const auto& [path, kind] : w.nav->recent_files) recent.push_back({path, kind});
    return recent;
}

// Recomputes the hits from the input without asking for a frame.
HitsChanged recompute_search_hits(AppWindow& w, ui::Context<AppWindow>& cx) {
    SearchState& s = *w.search;
    // The query before stops; its hits are never shown.
    s.search_stop.request_stop();
    s.search_stop = std::stop_source();
    const uint64_t serial = ++s.search_query_serial;
    s.search_running = false;
    std::string query = w.editor_text(s.search_input, cx.app());
    if (auto jump = quick_jump_of(w, query)) {
        if (const auto* line = std::get_if<QuickJumpLine>(&*jump)) {
            const DocumentState& d = *w.doc;
            std::string body = d.is_editing ? w.editor_text(d.editor, cx.app()) : d.raw_text;
            s.search_hits = {build_line_jump_hit(d.path, d.title, body, line->line)};
            s.search_hits_more = false;
            s.search_selected = 0;
            return HitsChanged::DialogOnly;
        }
        s.search_hits = heading_hits(w, std::get<QuickJumpHeading>(*jump).text, cx);
        s.search_hits_more = false;
        s.search_selected = clamp_search_selection(s.search_selected, s.search_hits.size());
        // While editing, the note was parsed again from the editor's text,
        // which the outline and the preview show.
        return w.doc->is_editing ? HitsChanged::Window : HitsChanged::DialogOnly;
    }
    std::optional<std::string_view> folder;
    if (s.search_scope) folder = *s.search_scope;
    if (core::trim(query).empty()) {
        // The listing reads the first files of the tree only.
        show_search_results(
            w, vault::search_vault_results(w.vault, query, folder, search_options(w)), cx);
        return HitsChanged::DialogOnly;
    }
    std::optional<fs::path> scope;
    if (folder) scope = vault::search_scope_of(w.vault, *folder);
    auto search = std::make_shared<vault::SnapshotSearch>(vault::SearchSnapshot::of(w.vault), query,
                                                          std::move(scope), search_options(w));
    search_for(*search, s.search_stop.get_token(), s.search_foreground_budget);
    show_search_results(w, search->results(), cx);
    if (!search->done()) {
        s.search_running = true;
        search_in_background(w, std::move(search), serial, cx);
    }
    return HitsChanged::DialogOnly;
}

void show_search_results(AppWindow& w, vault::SearchResults results, Cx& cx) {
    SearchState& s = *w.search;
    std::vector<vault::SearchHit> hits = std::move(results.hits);
    if (core::trim(w.editor_text(s.search_input, cx.app())).empty() && !s.search_scope) {
        hits = prioritize_recent_search_hits(std::move(hits), w.vault.root(), recent_list(w));
    }
    s.search_hits = std::move(hits);
    s.search_hits_more = results.more;
    s.search_selected = clamp_search_selection(s.search_selected, s.search_hits.size());
}

// Asks for the frame that shows a change of the dialog: the dialog alone
// (the window's parts are kept) unless something else changed too.
void redraw_search_dialog(AppWindow& w, HitsChanged changed, ui::Context<AppWindow>& cx) {
    if (changed == HitsChanged::Window) {
        cx.notify();
    } else {
        redraw_overlay_input(w, w.search->search_input, cx.app());
    }
}

}  // namespace

bool search_query_is_quick_jump(const AppWindow& w, const ui::App& app) {
    return quick_jump_of(w, w.editor_text(w.search->search_input, app)).has_value();
}

void open_search_modal_with_query(AppWindow& w, std::string_view query,
                                  std::optional<std::string> scope, ui::Window* window,
                                  ui::Context<AppWindow>& cx) {
    SearchState& s = *w.search;
    w.tree->tree_context_menu.reset();
    w.tree->tree_context_target.reset();
    w.command_palette->palette_open = false;
    s.search_modal_open = true;
    s.search_scope = std::move(scope);
    s.search_selected = 0;
    w.update_editor(s.search_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(query, ecx); });
    refresh_search_results(w, cx);
    s.search_scroll.scroll_to_item(0);
    if (window) s.search_input.focus.focus(*window);
    // What a search reads of the vault is listed again after its files or
    // notes changed (the file names in walk order take tens of milliseconds
    // over 100,000 files): done once the dialog is up, not on the first key.
    cx.defer([](AppWindow& self, Cx&) {
        if (self.search->search_modal_open) vault::SearchSnapshot::of(self.vault);
    });
    cx.notify();
}

void open_content_search(AppWindow& w, std::string_view query, ui::Window* window,
                         ui::Context<AppWindow>& cx) {
    w.search->search_file_names_only = false;
    open_search_modal_with_query(w, query, std::nullopt, window, cx);
}

void refresh_search_results(AppWindow& w, ui::Context<AppWindow>& cx) {
    recompute_search_hits(w, cx);
    cx.notify();
}

void search_text_edited(AppWindow& w, ui::Context<AppWindow>& cx) {
    // The input drew its new text: the dialog's list is drawn with it.
    w.search->search_selected = 0;
    redraw_search_dialog(w, recompute_search_hits(w, cx), cx);
}

void step_search_selection(AppWindow& w, int64_t step, ui::Context<AppWindow>& cx) {
    SearchState& s = *w.search;
    if (s.search_hits.empty()) {
        s.search_selected = 0;
        return;
    }
    s.search_selected = step_search_selection_index(s.search_selected, s.search_hits.size(), step);
    bool grouped_view = s.search_grouped && !search_query_is_quick_jump(w, cx.app());
    s.search_scroll.scroll_to_item(
        search_scroll_item(s.search_hits, s.search_selected, grouped_view));
    redraw_search_dialog(w, HitsChanged::DialogOnly, cx);
}

void open_search_hit(AppWindow& w, const vault::SearchHit& hit, ui::Window* window,
                     ui::Context<AppWindow>& cx) {
    SearchState& s = *w.search;
    s.search_modal_open = false;
    auto jump = quick_jump_of(w, w.editor_text(s.search_input, cx.app()));
    if (jump && std::holds_alternative<QuickJumpHeading>(*jump)) {
        jump_to_heading(w, hit.rel_path, cx);
        if (window && w.doc->is_editing) w.doc->editor.focus.focus(*window);
        cx.notify();
        return;
    }
    bool markdown_hit = hit.node_type == vault::NodeType::Markdown;
    bool already_open =
        markdown_hit && w.doc->view_kind == ViewKind::Markdown && hit.path == w.doc->path;
    if (!already_open) {
        open_file_by_path_internal(w, hit.path, hit.node_type, cx);
    }
    bool landed = w.doc->view_kind == ViewKind::Markdown && hit.path == w.doc->path;
    if (markdown_hit && hit.line && landed) {
        jump_to_note_line(w, *hit.line, LineJumpFrom::Search, window, cx);
    }
    cx.notify();
}

void open_selected_search_hit(AppWindow& w, ui::Context<AppWindow>& cx) {
    const SearchState& s = *w.search;
    if (s.search_hits.empty()) return;
    vault::SearchHit hit = s.search_selected < s.search_hits.size()
                               ? s.search_hits[s.search_selected]
                               : s.search_hits.front();
    open_search_hit(w, hit, nullptr, cx);
}

void handle_search_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                               ui::Context<AppWindow>& cx) {
    auto key = widgets::field_key(e);
    if (!key) return;
    switch (*key) {
        case widgets::FieldKey::Edited:
            search_text_edited(w, cx);
            break;
        case widgets::FieldKey::Previous:
            step_search_selection(w, -1, cx);
            break;
        case widgets::FieldKey::Next:
            step_search_selection(w, 1, cx);
            break;
        case widgets::FieldKey::Accept:
            open_selected_search_hit(w, cx);
            break;
    }
}

}  // namespace ombrix::app
