// The canvas board's asset library panel.

#include "ui/boards/canvas/chrome/render_asset_library.hpp"

#include <fmt/core.h>

#include <memory>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/asset_shelf.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/chrome/chrome_ops.hpp"
#include "ui/boards/canvas/chrome/chrome_widgets.hpp"
#include "ui/boards/canvas/render_asset_thumbnail.hpp"

namespace ombrix::app {

namespace {

using canvas::BoardModel;
namespace color = chrome::color;

// The row's bottom padding takes 6 of these 48 px, leaving 42 for the tile. The uniform list needs
// rows of equal height, and its own height is worked out from the same constant, so the two must
// change together.
constexpr float kTileRow = 48.0f;  // a tile and the gap under it
// The most the grid takes before it scrolls. Three rows need 3 * 48 = 144 px and get just that;
// six would need 288 and are held to 250, which shows five rows and 10 px of the sixth.
constexpr float kGridHeight = 250.0f;

// An active chip has dark text on `active_background` and drops its hover colour even if `hover`
// is true, so pointing at it does not make it look unselected.
ui::Div chip(std::string id, std::string text, bool active, bool hover, ui::ClickHandler click,
             uint32_t active_background = color::kPeach) {
    return chrome::chrome_button(
        std::move(id), std::move(text),
        {.background = active ? active_background : color::kButton,
         .text = active ? color::kCrust : color::kText,
         .hover = hover && !active ? std::optional(color::kSurface0) : std::nullopt,
         .padding_x = 8,
         .padding_y = 2,
         .radius = 4},
        std::move(click));
}

// One item of the grid. Two tiles of 178 px and the 6 px gap make 362 px, which fits the 376 px
// that the 396 px panel leaves inside its 10 px paddings. The index in the element id keeps tiles
// apart even if two items share an id. The click handler holds its own copy of the item, as it
// runs long after the row was built.
ui::Div tile(const canvas::CanvasAssetItem& item, std::size_t index, bool favourite, bool zh,
             const chrome::BoardClicks& clicks) {
    return ui::div()
        .id(fmt::format("asset-item-{}-{}", index, item.id))
        .w(ui::px(178))
        .flex_shrink_0()
        .text_size(ui::px(12))
        .py(ui::px(6))
        .px(ui::px(8))
        .rounded(ui::px(6))
        .bg(ui::rgb(color::kBase))
        .hover([](ui::StyleBuilder& s) { s.bg(ui::rgb(color::kSurface0)); })
        .border_1()
        .border_color(ui::rgb(color::kSurface0))
        .cursor(ui::CursorStyle::PointingHand)
        .flex_row()
        .items_center()
        .gap(ui::px(6))
        .on_click(clicks([item](BoardModel& m) { m.insert_asset_item(item); }))
        .child(render_asset_thumbnail(item))
        .child(
            ui::div()
                .flex_1()
                .min_w(ui::px(0))
                .overflow_hidden()
                .flex_col()
                .child(ui::div()
                           .font_weight(600)
                           .text_color(ui::rgb(color::kText))
                           .truncate()
                           .child(item.name))
                .child(ui::div()
                           .text_color(ui::rgb(color::kOverlay))
                           .truncate()
                           .child(zh ? item.category
                                     : std::string(canvas::english_asset_category(item.category)))))
        .child(
            ui::div()
                .id(fmt::format("asset-fav-{}", index))
                .px(ui::px(4))
                .cursor(ui::CursorStyle::PointingHand)
                .text_color(ui::rgb(favourite ? color::kYellow : color::kSurface2))
                .on_mouse_down(ui::MouseButton::Left, clicks.press([id = item.id](BoardModel& m) {
                    // The star acts on the press, not the click, and the press stops there;
                    // otherwise starring an item would also insert it through the tile's click.
                    m.toggle_favourite_asset(id);
                }))
                .child(favourite ? "★" : "☆"));
}

}  // namespace

// Builds the whole panel anew from the board on each render. The model is only read here; changes
// are made by the handlers, which drain the board afterwards so that its requests are carried out.
ui::Div render_asset_library(CanvasBoard& board, bool zh, WindowCx& cx) {
    const BoardModel& m = board.model;
    CanvasBoard* b = &board;
    std::string search = board.chrome.asset_search.entity.read(cx.app()).content();
    // Shared with the grid's row builder, which runs after this function has returned. `visible`
    // holds pointers, so the items behind them must stay in place until the rows are built.
    auto shelf = std::make_shared<canvas::AssetShelf>(
        canvas::shelve_assets(canvas::builtin_asset_library(zh), m.assets(), m.asset_category(),
                              m.favourite_asset_ids(), search));
    // Used in place of listeners made from `cx`, because the rows are built when that context is
    // gone. The grid's closure takes a copy.
    chrome::BoardClicks clicks(board, cx);

    // The counts are the items that pass the filter and search, then the shelf's total. The format
    // string is picked by language at run time, which is why it needs `fmt::runtime`.
    ui::Div title =
        ui::div()
            .flex_row()
            .items_center()
            .justify_between()
            .child(chrome::label(
                fmt::format(fmt::runtime(zh ? "🧩 素材库 ({}/{} 项)" : "🧩 Assets ({}/{})"),
                            shelf->visible.size(), shelf->total),
                color::kPeach, true))
            .child(chrome::chrome_button(
                "asset-import-clipboard",
                board.chrome.importing ? (zh ? "⏳ 正在导入…" : "⏳ Importing…")
                                       : (zh ? "📥 导入 .excalidrawlib" : "📥 Import .excalidrawlib"),
                {.text = color::kBlue,
                 .hover = color::kSurface0,
                 .padding_x = 8,
                 .padding_y = 2,
                 .radius = 4},
                cx.listener(
                    [b](AppWindow& w, const ui::ClickEvent&, ui::Window& window, WindowCx& c) {
                        // The import comes before the drain, so that whatever it asks of the board
                        // is carried out in the same click.
                        import_asset_library_from_clipboard(w, *b, c);
                        drain_canvas_board(w, &window, c);
                    })));

    // Keys typed into the search stay there: the board below never sees
    // Backspace, Delete or a shortcut as its own. Escape hands the keys
    // back to the board and closes the library.
    ui::Div search_row = ui::div()
                             .id("asset-search-box")
                             .h(ui::px(30))
                             .flex_shrink_0()
                             .px(ui::px(8))
                             .rounded(ui::px(6))
                             .bg(ui::rgb(color::kCrust))
                             .border_1()
                             .border_color(ui::rgb(color::kSurface0))
                             .flex_row()
                             .items_center()
                             .gap(ui::px(6))
                             .on_key_down(cx.listener([b](AppWindow& w, const ui::KeyDownEvent& e,
                                                          ui::Window& window, WindowCx& c) {
                                 const ui::Modifiers& mods = e.keystroke.modifiers;
                                 // A plain "a" has a character and no modifier, so it counts as
                                 // typed; Ctrl+A does not. Shift is left out of the test on
                                 // purpose of the rule: a capital letter is typing too.
                                 bool typed = !e.keystroke.key_char.empty() && !mods.control &&
                                              !mods.platform && !mods.alt;
                                 if (typed) return;  // the input types it
                                 // From here on the key is a command key, and elements around the
                                 // search box must not act on it.
                                 c.stop_propagation();
                                 if (e.keystroke.key == "escape") {
                                     // The flag asks for the board to take the keys again, and is
                                     // set before the drain and the redraw.
                                     b->model.close_menus();
                                     b->chrome.refocus_board = true;
                                     drain_canvas_board(w, &window, c);
                                     c.notify();
                                 }
                             }))
                             .child(ui::div().text_color(ui::rgb(color::kOverlay)).child("🔍"))
                             .child(ui::div()
                                        .flex_grow()
                                        .flex_shrink()
                                        .flex_basis(ui::px(0))
                                        .min_w(ui::px(0))
                                        .overflow_hidden()
                                        .child(board.chrome.asset_search.entity));

    // Three kinds of value share this one string: empty for all items, the reserved favourites
    // value, or a category's name. At most one kind matches, so the chips need no selection state
    // of their own.
    const std::string& filter = m.asset_category();
    ui::Div chips =
        ui::div()
            .flex_row()
            .flex_wrap()
            .gap(ui::px(4))
            .child(chip("asset-cat-all", zh ? "全部" : "All", filter.empty(), false,
                        clicks([](BoardModel& bm) { bm.set_asset_category(""); })))
            .child(chip("asset-cat-fav",
                        fmt::format(fmt::runtime(zh ? "⭐ 收藏 ({})" : "⭐ Favourites ({})"),
                                    m.favourite_asset_ids().size()),
                        filter == BoardModel::kFavouriteAssetsFilter, false,
                        clicks([](BoardModel& bm) {
                            bm.set_asset_category(std::string(BoardModel::kFavouriteAssetsFilter));
                        }),
                        color::kYellow));
    // The chip's id uses the index rather than the name. Only the shown text is translated; the
    // comparison and the click use the stored name, so a chosen category stays chosen when the
    // language changes.
    for (std::size_t i = 0; i < shelf->categories.size(); ++i) {
        const std::string& name = shelf->categories[i];
        std::string shown = zh ? name : std::string(canvas::english_asset_category(name));
        chips.child(chip(fmt::format("asset-cat-{}", i), std::move(shown), filter == name, true,
                         clicks([name](BoardModel& bm) { bm.set_asset_category(name); })));
    }
    // The right anchor of 64 px is only the starting place: once the library's toolbar button has
    // been drawn, the frame is moved under it. Children are laid out in the order they are added,
    // so the notice and the grid follow below the chips.
    ui::Div panel =
        chrome::panel_frame(chrome::under_menu_button(board, canvas::BoardMenu::AssetLibrary,
                                                      {.id = "canvas-asset-dropdown",
                                                       .anchor = {.right = 64},
                                                       .width = 396,
                                                       .max_height = 460,
                                                       .accent = color::kPeach,
                                                       .padding = 10,
                                                       .gap = 8,
                                                       .top = canvas::dropdown_top(board.model)}))
            .child(std::move(title))
            .child(std::move(search_row))
            .child(std::move(chips));
    if (!m.asset_notice().empty()) {
        panel.child(
            ui::div()
                .id("asset-notice")
                .text_color(ui::rgb(m.asset_notice_is_failure() ? color::kRed : color::kGreen))
                .child(m.asset_notice()));
    }
    // Two tiles to a row, rounded up: 7 items give (7 + 1) / 2 = 4 rows. With no items the result
    // is 0 and the grid is left out.
    std::size_t rows = (shelf->visible.size() + 1) / 2;
    if (rows > 0) {
        // A copy taken at this render, as the rows are built later. A toggled star shows once the
        // next render takes a new copy.
        auto favourites = std::make_shared<std::vector<std::string>>(m.favourite_asset_ids());
        panel.child(
            ui::uniform_list("canvas-asset-grid", rows,
                             [shelf, favourites, clicks, zh](std::size_t first, std::size_t last,
                                                             ui::Window&, ui::App&) {
                                 std::vector<ui::AnyElement> out;
                                 // The list asks for the rows from `first` up to but not including
                                 // `last`.
                                 for (std::size_t r = first; r < last; ++r) {
                                     ui::Div row = ui::div()
                                                       .w_full()
                                                       .h(ui::px(kTileRow))
                                                       .flex_row()
                                                       .gap(ui::px(6))
                                                       .pb(ui::px(6));
                                     // Row r holds items 2r and 2r + 1, and the minimum stops a
                                     // last row that is half full: with 7 items, row 3 runs from 6
                                     // to min(8, 7) and gets one tile.
                                     for (std::size_t i = r * 2;
                                          i < std::min(r * 2 + 2, shelf->visible.size()); ++i) {
                                         const canvas::CanvasAssetItem& item = *shelf->visible[i];
                                         bool favourite =
                                             std::find(favourites->begin(), favourites->end(),
                                                       item.id) != favourites->end();
                                         row.child(tile(item, i, favourite, zh, clicks));
                                     }
                                     out.push_back(std::move(row));
                                 }
                                 return out;
                             })
                .w_full()
                .h(ui::px(std::min(kGridHeight, static_cast<float>(rows) * kTileRow)))
                .flex_shrink_0());
    }
    return panel;
}

}  // namespace ombrix::app
