// The marketplace dialog: header with the folder tag, refresh and close
// controls; the search row; the category chips with their counts; the list
// of local plugins and catalogue entries (only the rows in view are built).

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "commands/chord_table.hpp"
#include "i18n/locale.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/marketplace/entry_card.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "ui/overlays.hpp"
#include "ui/widgets/modal_card.hpp"
#include "ui/widgets/search_field.hpp"
#include "ui/widgets/windowed_column.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;
using marketplace::CatalogueCategory;

// The list's height at most: what the 620 px card leaves below its header,
// search row and chips.
constexpr float kListMaxHeight = 440;

// The views point at literals, so a chip owns nothing. The key that is stored as the chosen
// category is not kept here; `chip_row` gets it from `category_key`.
struct Chip {
    CatalogueCategory category;
    std::string_view chinese;
    std::string_view english;
};

// The order here is the order of the chips on screen. The array size has to follow the number of
// rows: too small does not compile, while too large adds a trailing chip with empty labels.
constexpr std::array<Chip, 6> kChips = {{
    {CatalogueCategory::All, "🌐 全部", "🌐 All"},
    {CatalogueCategory::Agents, "🤖 AI 智能体", "🤖 AI Agents"},
    {CatalogueCategory::Editor, "📐 格式渲染", "📐 Rendering"},
    {CatalogueCategory::Tools, "⚡ 效率工具", "⚡ Tools"},
    {CatalogueCategory::Sync, "☁️ 同步协作", "☁️ Sync"},
    {CatalogueCategory::Installed, "📦 本地已安装", "📦 Installed"},
}};

// The Chinese text in a Chinese interface, else the English.
const char* in_language(bool zh, const char* chinese, const char* english) {
    return zh ? chinese : english;
}

ui::Div small_text(std::string text, ui::Rgba color) {
    return ui::div().text_size(ui::px(12)).text_color(color).child(ui::text(std::move(text)));
}

// The folder tag and the refresh control. While a fetch runs, only the control's text and colours
// change: its click handler stays attached, so turning down a second fetch is left to
// `refresh_marketplace_from_remote`.
ui::Div header_tools(const MarketplaceState& m, bool zh, const ThemeRoles& r, Cx& cx) {
    const bool refreshing = m.marketplace_refreshing;
    // The hover style copies the border colour instead of holding on to `r`, since it may run
    // after this call has returned.
    return ui::div()
        .flex_row()
        .items_center()
        .gap(ui::px(8))
        .child(ui::div()
                   .px(ui::px(8))
                   .py(ui::px(2))
                   .rounded(ui::px(4))
                   .bg(r.chrome)
                   .border_1()
                   .border_color(r.border)
                   .child(small_text("📁 .plugins/", r.text_muted)))
        .child(ui::div()
                   .id("registry-sync-remote-btn")
                   .px(ui::px(8))
                   .py(ui::px(2))
                   .rounded(ui::px(4))
                   .bg(r.chrome)
                   .border_1()
                   .border_color(refreshing ? r.warning : r.border)
                   .cursor_pointer()
                   .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                   .child(small_text(refreshing ? in_language(zh, "🔄 同步中...", "🔄 Syncing...")
                                                : in_language(zh, "🔄 刷新云端源", "🔄 Refresh Feed"),
                                     refreshing ? r.warning : r.accent))
                   .on_click(
                       cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                           // `true` marks a refresh the user asked for; `open_marketplace` passes
                           // `false` for the fetch it starts by itself.
                           refresh_marketplace_from_remote(self, true, c);
                       })));
}

// The outcome of the refresh the user asked for, if any.
std::optional<ui::Div> refresh_notice_row(const MarketplaceState& m, bool zh, const ThemeRoles& r) {
    // With no notice the caller adds no child at all, so no empty bordered row is left above the
    // search field.
    if (!m.refresh_notice) return std::nullopt;
    const MarketplaceRefreshNotice& notice = *m.refresh_notice;
    return ui::div()
        .id("registry-refresh-notice")
        .px(ui::px(10))
        .py(ui::px(6))
        .rounded(ui::px(6))
        .bg(r.chrome)
        .border_1()
        .border_color(notice.failed ? r.danger : r.success)
        .child(small_text(zh ? notice.text.chinese : notice.text.english,
                          notice.failed ? r.danger : r.success));
}

// Builds the search field, with a Clear control at its end when there is something to clear. That
// is judged by `marketplace_query`, the copy of the text, and not by the input itself.
ui::Div search_row(const MarketplaceState& m, bool zh, const ThemeRoles& r, Cx& cx) {
    std::optional<ui::Div> clear;
    // Trimmed first, so a search of nothing but spaces offers no Clear control.
    if (!core::trim(m.marketplace_query).empty()) {
        clear = ui::div()
                    .id("clear-registry-search-btn")
                    .flex_shrink_0()
                    .px(ui::px(6))
                    .py(ui::px(2))
                    .rounded(ui::px(4))
                    .bg(r.border)
                    .cursor_pointer()
                    .child(small_text(in_language(zh, "清空", "Clear"), r.danger))
                    .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                             Cx& c) { clear_marketplace_search(self, c); }));
    }
    return widgets::search_field({.id = "registry-search-box",
                                  .height = 36,
                                  .border = r.border_strong,
                                  .icon = "🔍",
                                  .trailing = std::move(clear)},
                                 m.marketplace_query_input, r);
}

// The numbers come from the catalogue's counts and not from the list view, so this row does not
// narrow them by the search text.
ui::Div chip_row(const MarketplaceState& m, const marketplace::CatalogueCounts& counts, bool zh,
                 const ThemeRoles& r, Cx& cx) {
    ui::Div row = ui::div().flex_row().items_center().gap(ui::px(6));
    for (const Chip& chip : kChips) {
        const std::string_view key = marketplace::category_key(chip.category);
        // The choice is compared by key. A stored key that matches no category simply leaves every
        // chip unselected.
        const bool selected = m.marketplace_category == key;
        // The key serves twice: it makes the element id differ from chip to chip, and the click
        // handler keeps its own `std::string` copy, because it runs long after this loop has
        // ended.
        row.child(
            ui::div()
                .id(fmt::format("registry-filter-{}", key))
                .px(ui::px(10))
                .py(ui::px(4))
                .rounded(ui::px(6))
                .bg(selected ? r.border : r.chrome)
                .border_1()
                .border_color(selected ? r.teal : r.border)
                .cursor_pointer()
                .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                .flex_row()
                .items_center()
                .gap(ui::px(4))
                .child(small_text(std::string(zh ? chip.chinese : chip.english),
                                  selected ? r.teal : r.text_muted))
                .child(small_text(fmt::format("({})", counts.of(chip.category)),
                                  selected ? r.success : r.text_faint))
                .on_click(cx.listener([key = std::string(key)](
                                          AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                          Cx& c) { choose_marketplace_category(self, key, c); })));
    }
    return row;
}

// Returns `AnyElement` because the two outcomes are different kinds of element: a plain box with a
// message, or a column that builds its rows on demand. Both carry the same id.
ui::AnyElement entry_list(AppWindow& w, const marketplace::CatalogueSnapshot& catalogue, bool zh,
                          const ThemeRoles& r, Cx& cx) {
    const MarketplaceListView& view = marketplace_list_view(w, catalogue);
    // Both lists must be empty for the message to show. Returning here also means that the code
    // below has at least one row to lay out when it reads `view.tops.back()`.
    if (view.rows.entries.empty() && view.rows.local_plugins.empty()) {
        return ui::AnyElement(
            ui::div()
                .id("registry-list-scroll")
                .w_full()
                .p(ui::px(24))
                .rounded(ui::px(6))
                .bg(r.chrome)
                .flex_col()
                .items_center()
                .justify_center()
                .child(
                    ui::div()
                        .text_size(ui::px(14))
                        .text_color(r.text_faint)
                        .child(ui::text(in_language(
                            zh, "未找到符合条件的插件或智能体，尝试更换关键词或分类。",
                            "No plugin or agent matches; try other words or another category.")))));
    }
    // Rows are numbered through both lists, local plugins first. With 2 local plugins and 3
    // entries, rows 0 and 1 are local and row 3 is `entries[1]`.
    const size_t locals = view.rows.local_plugins.size();
    // The height treats the last of `tops` as the end of all rows including a trailing gap, which
    // is taken off again. If the gap were 8, an end of 308 would give a 300 px list, while 1008
    // would give 1000 and be capped at 440. The row builder captures by reference, including
    // `locals` and `zh`, which live only in this call, so it must not be kept and called later.
    return ui::AnyElement(widgets::windowed_column(
        {.id = "registry-list-scroll",
         .tops = view.tops,
         .height = std::min(kListMaxHeight, view.tops.back() - kMarketplaceRowGap),
         .scroll = w.marketplace->list_scroll,
         .row_gap = kMarketplaceRowGap},
        [&](size_t row) {
            if (row < locals) {
                // The view holds positions in the catalogue, not the plugins themselves, so they
                // only make sense with the snapshot the view was made from.
                const size_t local = view.rows.local_plugins[row];
                // Approval is looked up only for a plugin that fetches at all. One that does not
                // is `None`, whatever approval says; one that does is `Approved` or still
                // `Asking`.
                const LocalPluginNetwork network =
                    !catalogue.local_fetches(local)           ? LocalPluginNetwork::None
                    : catalogue.local_network_approved(local) ? LocalPluginNetwork::Approved
                                                              : LocalPluginNetwork::Asking;
                return ui::AnyElement(render_local_plugin_row(
                    catalogue.local_plugins()[local], network, w.appearance->locale, r, cx));
            }
            // Local rows come first, so their number is taken off to index the entries. The result
            // is again a catalogue position, used for the entry, its installed mark and its origin
            // alike.
            size_t index = view.rows.entries[row - locals];
            return ui::AnyElement(render_entry_card(catalogue.entry(index),
                                                    catalogue.is_installed(index),
                                                    catalogue.origin(index), zh, r, cx));
        }));
}

// Builds the whole dialog anew from the window's state: the header, a notice if there is one, the
// search row, the chips and the list, in that order from top to bottom. The other builders here
// only return their piece, and this one puts them together.
ui::AnyElement render_marketplace(const Overlay& overlay, AppWindow& w, const ThemeRoles& r,
                                  Cx& cx) {
    // Taken once and handed to both the chips and the list, so the counts and the rows come from
    // the same snapshot.
    const marketplace::CatalogueSnapshot& catalogue = marketplace_catalogue(w);
    const bool zh = prefers_chinese(w.appearance->locale);
    // The title's format string is chosen by language at run time, so `fmt::runtime` is needed and
    // the compiler does not check it. Each translation must keep exactly one `{}` for the shortcut
    // text; a second one would throw while rendering.
    ui::Div card =
        widgets::modal_card({.id = "registry-modal-card",
                             .width = 720,
                             .max_height = 620,
                             .padding = 16,
                             .radius = 12,
                             .border = r.teal},
                            r)
            .child(widgets::modal_header(
                {.title = fmt::format(
                     fmt::runtime(in_language(zh, "🧩 Ombrix 插件市场与能力中心 ({})",
                                              "🧩 Ombrix Marketplace ({})")),
                     chord_display_text(ChordCommand::Marketplace)),
                 .title_color = r.teal,
                 .title_id = "registry-title",
                 .subtitle =
                     in_language(zh, "本地优先 · 沙箱安全 · QuickJS & WASM · ACP 智能体生态",
                                 "Local first · Sandboxed · QuickJS & WASM · ACP agents"),
                 .close =
                     widgets::ModalClose{.id = "registry-close-btn",
                                         .label = in_language(zh, "关闭 (Esc)", "Close (Esc)"),
                                         .on_click = cx.listener(
                                             [](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                                Cx& c) { close_marketplace(self, c); }),
                                         .hover_background = r.border_strong},
                 .tools = header_tools(*w.marketplace, zh, r, cx)},
                r));
    // Added before the search row because children stack in the order they are added.
    if (auto notice = refresh_notice_row(*w.marketplace, zh, r)) card.child(std::move(*notice));
    card.child(search_row(*w.marketplace, zh, r, cx))
        .child(chip_row(*w.marketplace, catalogue.counts(), zh, r, cx))
        .child(entry_list(w, catalogue, zh, r, cx));
    return render_modal_backdrop(overlay, r, cx, std::move(card), ModalPlacement::Top, 52);
}

}  // namespace

// Ties the dialog to the overlay table. The functions capture nothing and read the state from the
// window they are given, so `marketplace_open` alone decides whether the dialog is shown. Closing
// through the table only drops that flag: the category stays for the next time, and
// `open_marketplace` empties the search text and the notice. The slot that claims focus and the
// input slot are the same search field.
Overlay marketplace_overlay() {
    return Overlay{
        .id = "registry-modal",
        .is_open = [](const AppWindow& w,
                      const ui::App&) { return w.marketplace->marketplace_open; },
        .close = [](AppWindow& w, Overlay::Cx&) { w.marketplace->marketplace_open = false; },
        .render = &render_marketplace,
        .focus_claim = FocusClaim::Takes,
        .claimed_slot = FocusSlot::MarketplaceQueryInput,
        .focus_rank = 1,
        .input = FocusSlot::MarketplaceQueryInput,
        .escape_priority = 25,
    };
}

}  // namespace ombrix::app
