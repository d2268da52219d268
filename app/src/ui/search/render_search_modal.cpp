// The search dialog's drawing and its overlay entry.

#include <fmt/core.h>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "i18n/count_text.hpp"
#include "i18n/locale.hpp"
#include "i18n/pick_text.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/view.hpp"
#include "search/search_helpers.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/overlay_input.hpp"
#include "ui/search/search_list_layout.hpp"
#include "ui/search/search_ops.hpp"
#include "ui/search/search_state.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/result_list.hpp"
#include "ui/widgets/search_field.hpp"
#include "ui/widgets/windowed_column.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Picks the icon put before the title of a hit or a file group. Encryption is tested first, so an
// encrypted file shows the lock whatever its kind, and kinds without a case of their own share the
// paper clip.
std::string_view file_icon(const AppWindow& w, const fs::path& path, vault::NodeType kind) {
    if (w.vault.is_file_encrypted(path)) return "🔒";
    switch (kind) {
        case vault::NodeType::Markdown:
            return "📄";
        case vault::NodeType::Canvas:
            return "🧩";
        case vault::NodeType::Drawing:
            return "🎨";
        case vault::NodeType::Base:
            return "📊";
        default:
            return "📎";
    }
}

// Says where in the file a hit was found. A line number takes precedence for the wording, then a
// file name match, while the colour depends on is_file_match alone.
ui::Div line_label(const AppWindow& w, const vault::SearchHit& hit, const ThemeRoles& r) {
    const I18nRegistry& t = w.appearance->i18n;
    // A line of a note's front matter has no number in its editor.
    std::string label = hit.line ? t.tf("modal.search.line", {{"line", std::to_string(*hit.line)}})
                        : hit.is_file_match
                            ? t.t("modal.search.file_name").str()
                            : std::string(pick_text(w.appearance->locale, "属性", "Properties"));
    return ui::div()
        .text_size(ui::px(12))
        .whitespace_nowrap()
        .text_color(hit.is_file_match ? r.success : r.accent_alt)
        .child(ui::text(std::move(label)));
}

// Builds one clickable hit in either of two layouts. The compact one serves rows inside a group
// block, whose header already names the file, so it shows just the label and the preview; the
// other adds the icon and title. The index becomes part of the row's id, so each hit in the list
// needs a different one.
ui::Div render_search_hit_row(AppWindow& w, size_t index, const vault::SearchHit& hit,
                              bool selected, bool compact, const ThemeRoles& r, Cx& cx) {
    // A group block is itself painted in the chrome colour, so its compact rows rest on the panel
    // colour to stand out from it.
    ui::Div row = widgets::result_row(
        fmt::format("search-hit-{}", index), selected,
        {.highlight_border = r.accent, .rest_background = compact ? r.panel : r.chrome}, r);
    const bool zh = prefers_chinese(w.appearance->locale);
    // Hit texts go through english_hit_text unless the locale prefers Chinese. The height lookups
    // and guesses in render_search_results receive the same language choice, so they must keep
    // describing the text drawn here.
    auto shown = [zh](const std::string& text) { return zh ? text : english_hit_text(text); };
    ui::Div preview = ui::div()
                          .text_size(ui::px(12))
                          .text_color(r.text_muted)
                          .child(ui::text(shown(hit.preview)));
    if (compact) {
        // The preview takes the width the fixed label leaves over, and what does not fit is cut
        // off instead of widening the row.
        preview.flex_1().overflow_hidden();
        row.py(ui::px(4))
            .px(ui::px(8))
            .rounded(ui::px(4))
            .flex_row()
            .items_center()
            .gap(ui::px(8))
            // Wide enough for "File name" and a four-digit line on one line.
            .child(ui::div().w(ui::px(68)).flex_shrink_0().child(line_label(w, hit, r)))
            .child(std::move(preview));
    } else {
        row.py(ui::px(8))
            .px(ui::px(12))
            .rounded(ui::px(6))
            .flex_col()
            .gap(ui::px(2))
            .child(widgets::row_head(
                fmt::format("{} {}", file_icon(w, hit.path, hit.node_type), shown(hit.title)),
                r.text_strong, line_label(w, hit, r)))
            .child(std::move(preview));
    }
    // The listener keeps its own copy of the hit, because a new search can replace the list this
    // reference points into before the click comes. The window state is likewise not captured but
    // handed in as `self`.
    row.on_click(cx.listener([hit](AppWindow& self, const ui::ClickEvent&, ui::Window& window,
                                   Cx& c) { open_search_hit(self, hit, &window, c); }));
    return row;
}

// One file's block of the grouped view: its header line, then a compact
// row per hit.
ui::Div render_search_group(AppWindow& w, size_t ordinal, const SearchResultGroup& group,
                            size_t selected, const ThemeRoles& r, Cx& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    ui::Div block = ui::div()
                        .id(fmt::format("search-group-{}", ordinal))
                        .rounded(ui::px(6))
                        .bg(r.chrome)
                        .border_1()
                        .border_color(r.border)
                        .p(ui::px(8))
                        .flex_col()
                        .gap(ui::px(4));
    // One line: the title, then the path, each ending in "…" when long
    // (the path first); the count keeps its width.
    block.child(ui::div()
                    .flex_row()
                    .items_center()
                    .justify_between()
                    .gap(ui::px(8))
                    .px(ui::px(4))
                    .child(ui::div()
                               .flex_row()
                               .items_center()
                               .gap(ui::px(8))
                               .flex_shrink()
                               .min_w(ui::px(0))
                               .child(ui::div()
                                          .text_size(ui::px(12))
                                          .font_weight(uint16_t{700})
                                          .text_color(r.text_strong)
                                          .flex_shrink()
                                          .min_w(ui::px(0))
                                          .truncate()
                                          .child(ui::text(fmt::format(
                                              "{} {}", file_icon(w, group.path, group.node_type),
                                              group.title))))
                               .child(ui::div()
                                          .text_size(ui::px(12))
                                          .text_color(r.text_faint)
                                          .flex_shrink(4)  // gives way first
                                          .min_w(ui::px(0))
                                          .truncate()
                                          .child(ui::text(group.rel_path))))
                    .child(ui::div()
                               .text_size(ui::px(12))
                               .text_color(r.accent)
                               .whitespace_nowrap()
                               .flex_shrink_0()
                               .child(ui::text(
                                   count_text(t, "modal.search.group_count", group.hits.size())))));
    // Each hit carries the index that the selection is compared with, which is not its place in
    // the group: for a group holding indices 0 and 3, a selection of 3 highlights the second row.
    for (const auto& [index, hit] : group.hits) {
        block.child(render_search_hit_row(w, index, hit, index == selected, true, r, cx));
    }
    return block;
}

// The list of hits, grouped by file or flat. Only the items near the view
// are built: over a large vault a keystroke brings up to 80 new hits,
// whose texts would otherwise all be shaped and laid out on that frame.
ui::AnyElement render_search_results(AppWindow& w, const std::vector<vault::SearchHit>& hits,
                                     size_t selected, bool grouped, const ThemeRoles& r, Cx& cx) {
    const SearchState& s = *w.search;
    // The empty list keeps the id and scroll handle of the filled one, so the handle still tracks
    // an element when a query finds nothing.
    if (hits.empty()) {
        return ui::AnyElement(ui::div()
                                  .id("search-results-scroll")
                                  .max_h(ui::px(340))
                                  .overflow_y_scroll()
                                  .track_scroll(s.search_scroll)
                                  .flex_col()
                                  .child(widgets::empty_state(
                                      w.appearance->i18n.t("modal.search.no_results").str(), r)));
    }
    const bool zh = prefers_chinese(w.appearance->locale);
    // The handle reports no width until the list has been drawn, so the first frame works with the
    // constant.
    float width = s.search_scroll.bounds().size.width;
    if (width <= 0) width = kSearchListWidth;
    SearchItemHeights& known = *s.search_item_heights;
    // Set before the loop looks up any height, since the height of wrapped text holds for one
    // width only.
    known.use_width(width);
    auto groups = std::make_shared<std::vector<SearchResultGroup>>();
    if (grouped) *groups = group_search_hits(hits);
    // An item is a whole file block in the grouped view and a single hit in the flat one: 10 hits
    // in 3 files make 3 items or 10.
    const size_t items = grouped ? groups->size() : hits.size();
    // Shared with the measuring callback below, which still needs these keys after this function
    // has returned.
    auto looks = std::make_shared<std::vector<std::string>>();
    looks->reserve(items);
    std::vector<float> heights;
    heights.reserve(items);
    for (size_t i = 0; i < items; ++i) {
        // The look is the key under which an item's drawn height is remembered. It is made from
        // the item, the selection and the language, so an item is looked up afresh when one of
        // these changes its appearance, and an item met again in a later list can reuse its
        // height.
        std::string look = grouped ? search_group_look((*groups)[i], selected, zh)
                                   : search_row_look(hits[i], i == selected, zh);
        float height = 0;
        // A height measured in an earlier frame is preferred. The guess serves only until the item
        // has been drawn once, after which the measured callback supplies the real value.
        if (auto drawn = known.find(look)) {
            height = *drawn;
        } else {
            height = grouped ? guess_search_group_height((*groups)[i], selected, zh, width)
                             : guess_search_row_height(hits[i], i == selected, zh, width);
        }
        // Heights from either source come without the gap, so it is added once here. Items 40 and
        // 60 high therefore put the second top at 40 plus the gap.
        heights.push_back(height + kSearchItemGap);
        // Comes last because the move gives up the string that the lookup needed. Entry i must
        // stay the key of item i, as the callback finds it by position.
        looks->push_back(std::move(look));
    }
    // Measured heights flow back through the callback into the store that the next frame's lookups
    // read. The callback owns the keys of the list it was made with, so a late measurement is
    // still filed under the right look. The row builder, in contrast, captures this function's
    // locals by reference and so may only run before the function returns.
    return ui::AnyElement(widgets::windowed_column(
        {.id = "search-results-scroll",
         .tops = widgets::row_tops(heights),
         .height = 340,
         .scroll = s.search_scroll,
         .row_gap = kSearchItemGap,
         .measured = [store = s.search_item_heights, looks](
                         size_t i, float height) { store->remember((*looks)[i], height); }},
        [&](size_t i) {
            // Here i counts file blocks, so it cannot be compared with the selection; the group
            // finds the selected hit through the indices stored with its hits.
            if (grouped)
                return ui::AnyElement(render_search_group(w, i, (*groups)[i], selected, r, cx));
            // In the flat list the item number is the hit number, so it can be compared with the
            // selection directly.
            return ui::AnyElement(
                render_search_hit_row(w, i, hits[i], i == selected, false, r, cx));
        }));
}

// Builds a button for one bool of SearchState, named by a member pointer so that the same code
// serves every option. `on` decides just the colours of this frame, while a click flips the value
// the field has at that moment. `refresh` is true for options that change which hits are found and
// false for grouping, which arranges the same hits differently and needs no new search.
ui::Div option_toggle(const char* id, std::string label, bool on, ui::Rgba active,
                      const ThemeRoles& r, Cx& cx, bool SearchState::*field, bool refresh) {
    ui::Div toggle = ui::div()
                         .id(id)
                         .py(ui::px(2))
                         .px(ui::px(8))
                         .rounded(ui::px(4))
                         .text_size(ui::px(12))
                         .whitespace_nowrap()
                         .flex_shrink_0()
                         .cursor_pointer()
                         .child(ui::text(std::move(label)));
    if (on) {
        toggle.bg(active).text_color(r.panel);
    } else {
        toggle.bg(r.border).text_color(r.text);
    }
    toggle.on_click(
        cx.listener([field, refresh](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
            (*self.search).*field = !((*self.search).*field);
            // Follows the flip so that the search reads the new value. Without a refresh, the
            // notify below is what gets the changed option drawn.
            if (refresh) refresh_search_results(self, c);
            c.notify();
        }));
    return toggle;
}

// Names the scope folder for its chip. With the vault at /vault, the scope /vault/notes/a reads
// "notes/a", the vault itself reads "/", and a folder outside it keeps its full path.
std::string scope_text(const AppWindow& w, const std::string& scope) {
    fs::path folder(scope);
    auto rel = core::strip_path_prefix(folder, w.vault.root());
    // File names may hold bytes that are not valid UTF-8, so both this path and the relative one
    // are converted before being used as text.
    if (!rel) return core::to_valid_utf8(folder.native());
    std::string text = core::to_valid_utf8(rel->native());
    // Stripping the root from itself leaves an empty path, which would show a chip without a
    // folder name.
    return text.empty() ? std::string("/") : text;
}

// Puts the dialog together from the current search state: header, scope row if there is one,
// input, options with the count, then the hits. Search settings are not changed while drawing; the
// buttons change them in their listeners, which work on the state at the time of the click rather
// than on values seen here.
ui::AnyElement render_search_modal(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                   Cx& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    const SearchState& s = *w.search;
    const auto& hits = s.search_hits;
    // The stored selection can lie past the end after the list has shrunk. Only this local copy is
    // clamped, and it is the one used for both highlighting and item heights.
    size_t selected = clamp_search_selection(s.search_selected, hits.size());
    bool quick_jump = search_query_is_quick_jump(w, cx.app());

    // A quick-jump query is listed flat even with grouping on. The option itself is left alone, so
    // grouping returns as soon as the query is an ordinary one.
    ui::AnyElement list =
        render_search_results(w, hits, selected, s.search_grouped && !quick_jump, r, cx);

    // The hit list takes up to 340 of the card's 520, which leaves 180 for the header, scope row,
    // input, options and spacing.
    ui::Div card = widgets::modal_card(
        {.id = "search-modal-card", .width = 580, .max_height = 520, .border = r.accent}, r);
    // The title follows the file-names-only option, so switching that option also renames the open
    // dialog.
    card.child(widgets::modal_header(
        {.title = std::string(t.t(s.search_file_names_only ? "modal.search.file_finder_title"
                                                           : "modal.search.full_text_title")),
         .title_color = r.accent,
         .hint = std::string(t.t("modal.search.hint"))},
        r));
    if (s.search_scope) {
        card.child(ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::px(8))
                       .child(widgets::text_chip(t.tf("modal.search.scope_prefix",
                                                      {{"folder", scope_text(w, *s.search_scope)}}),
                                                 r.warning, r))
                       .child(ui::div()
                                  .id("clear-search-scope-btn")
                                  .py(ui::px(2))
                                  .px(ui::px(8))
                                  .rounded(ui::px(4))
                                  .bg(r.border_strong)
                                  .text_size(ui::px(12))
                                  .text_color(r.danger)
                                  .cursor_pointer()
                                  .child(ui::text(std::string(t.t("modal.search.clear_scope"))))
                                  .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&,
                                                           ui::Window&, Cx& c) {
                                      self.search->search_scope.reset();
                                      // The scope has to be cleared first, or the new search would
                                      // still be limited to the folder.
                                      refresh_search_results(self, c);
                                  }))));
    }
    card.child(widgets::search_field({.id = "search-input-box"}, s.search_input, r));
    // The count on the right is of hits, not of file blocks, so 10 hits in 3 files show 10 in both
    // views. When search_hits_more is set the wording changes, but the number is still that of the
    // hits in the list.
    card.child(ui::div()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .child(ui::div()
                              .flex_row()
                              .items_center()
                              .gap(ui::px(8))
                              .child(option_toggle("search-opt-case",
                                                   std::string(t.t("modal.search.opt_case")),
                                                   s.search_match_case, r.accent, r, cx,
                                                   &SearchState::search_match_case, true))
                              .child(option_toggle("search-opt-word",
                                                   std::string(t.t("modal.search.opt_word")),
                                                   s.search_whole_word, r.accent, r, cx,
                                                   &SearchState::search_whole_word, true))
                              .child(option_toggle("search-opt-filename",
                                                   std::string(t.t("modal.search.opt_filename")),
                                                   s.search_file_names_only, r.success, r, cx,
                                                   &SearchState::search_file_names_only, true))
                              .child(option_toggle("search-opt-grouped",
                                                   std::string(t.t("modal.search.opt_grouped")),
                                                   s.search_grouped, r.accent_alt, r, cx,
                                                   &SearchState::search_grouped, false)))
                   .child(ui::div()
                              .id("search-result-count")
                              .text_size(ui::px(12))
                              .text_color(r.text_faint)
                              .whitespace_nowrap()
                              .flex_shrink_0()
                              .child(ui::text(count_text(t,
                                                         s.search_hits_more
                                                             ? "modal.search.result_count_more"
                                                             : "modal.search.result_count",
                                                         hits.size())))));
    card.child(std::move(list));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top);
}

}  // namespace

// Describes the dialog to the overlay code through callbacks. Whether it is open rests on
// search_modal_open alone, and closing clears that flag without touching the query, hits, scope or
// options, so this step discards nothing the next opening could show.
Overlay search_overlay() {
    // The wrapper ties the entry to the search input's focus slot, the field the dialog is typed
    // into.
    return with_input(
        Overlay{
            .id = "search-modal",
            .is_open = [](const AppWindow& w,
                          const ui::App&) { return w.search->search_modal_open; },
            .close = [](AppWindow& w, Overlay::Cx&) { w.search->search_modal_open = false; },
            .render = &render_search_modal,
            .escape_priority = 14,
        },
        FocusSlot::SearchInput, 3);
}

}  // namespace ombrix::app
