#include "ui/search/search_ops.hpp"

#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

namespace {

std::vector<vault::SearchHit> run_search(AppWindow& w, std::string_view query) {
    const SearchState& s = w.search;
    vault::SearchOptions options{s.search_match_case, s.search_whole_word,
                                 s.search_file_names_only};
    std::optional<std::string_view> folder;
    if (s.search_scope) folder = *s.search_scope;
    return vault::search_vault_with_options(w.vault, query, folder, options);
}

}  // namespace

void open_search_modal_with_query(AppWindow& w, std::string_view query,
                                  std::optional<std::string> scope, ui::Window* window,
                                  ui::Context<AppWindow>& cx) {
    SearchState& s = w.search;
    w.tree.tree_context_menu.reset();
    w.tree.tree_context_target.reset();
    w.command_palette.palette_open = false;
    s.search_modal_open = true;
    s.search_scope = std::move(scope);
    s.search_selected = 0;
    w.update_editor(s.search_input, cx.app(),
                    [&](MarkdownEditor& e, EditorContext& ecx) { e.set_content(query, ecx); });
    s.search_hits = run_search(w, query);
    if (window) s.search_input.focus.focus(*window);
    cx.notify();
}

void refresh_search_results(AppWindow& w, ui::Context<AppWindow>& cx) {
    SearchState& s = w.search;
    s.search_hits = run_search(w, w.editor_text(s.search_input, cx.app()));
    if (s.search_selected >= s.search_hits.size()) s.search_selected = 0;
    cx.notify();
}

void handle_search_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                               ui::Context<AppWindow>& cx) {
    SearchState& s = w.search;
    if (e.is<MarkdownEditorEvent::Changed>()) {
        s.search_selected = 0;
        refresh_search_results(w, cx);
    } else if (e.is<MarkdownEditorEvent::CompletionPrev>() ||
               e.is<MarkdownEditorEvent::CompletionNext>()) {
        size_t n = s.search_hits.size();
        if (n == 0) return;
        bool next = e.is<MarkdownEditorEvent::CompletionNext>();
        s.search_selected = next ? (s.search_selected + 1) % n : (s.search_selected + n - 1) % n;
        cx.notify();
    }
}

Overlay search_overlay() {
    return Overlay{
        .id = "search-modal",
        .is_open = [](const AppWindow& w, const ui::App&) { return w.search.search_modal_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.search.search_modal_open = false; },
        .render = &render_modal_frame,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::SearchInput,
        .focus_rank = 3,
        .input = FocusSlot::SearchInput,
        .escape_priority = 14,
    };
}

}  // namespace ombrix::app
