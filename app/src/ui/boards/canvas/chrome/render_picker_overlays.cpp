// The canvas toolbar's dropdowns: pickers and menus.
//
// Sections: pickers · menus · the overlays.

#include "ui/boards/canvas/chrome/render_picker_overlays.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "ombrix/plugins/builtin_plugins.hpp"
#include "ombrix/ui/elements.hpp"
#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/canvas/chrome/chrome_ops.hpp"
#include "ui/boards/canvas/chrome/chrome_widgets.hpp"
#include "ui/boards/canvas/chrome/render_asset_library.hpp"

namespace ombrix::app {

namespace {

using canvas::BoardModel;
namespace color = chrome::color;

// ---- pickers ----

const char* picker_text(bool zh, const char* chinese, const char* english) {
    // Returns one of the two pointers it was given and copies nothing, so the texts must outlive
    // the use of the result. The literals and the MenuRow fields passed in here do.
    return zh ? chinese : english;
}

// Given to the dropdowns that are anchored by a left offset. Those in this file anchored from the
// right do not set it.
float surface_width(const CanvasBoard& board) {
    return board.model.viewport_size().x;
}

// The heading of the note and image pickers. It takes the same accent as the panel frame, so each
// caller passes that colour twice and the two should be changed together.
ui::Div picker_header(std::string text, uint32_t accent) {
    return ui::div()
        .py(ui::px(4))
        .px(ui::px(8))
        .font_weight(700)
        .text_color(ui::rgb(accent))
        .child(std::move(text));
}

// A clickable row whose children stack in a column, such as a name above an excerpt. It sets no
// height of its own, because pick_list puts it in a slot of fixed height; content that needs more
// than that slot will not make the row taller.
ui::Div pick_row(std::string id, ui::ClickHandler click) {
    return ui::div()
        .id(std::move(id))
        .w_full()
        .flex_shrink_0()
        .text_size(ui::px(12))
        .py(ui::px(6))
        .px(ui::px(8))
        .rounded(ui::px(6))
        .bg(ui::rgb(color::kBase))
        .hover([](ui::StyleBuilder& s) { s.bg(ui::rgb(color::kSurface0)); })
        .cursor(ui::CursorStyle::PointingHand)
        .flex_col()
        .on_click(std::move(click));
}

// The rows of a pick list, only those in view built.
template <typename Row>
ui::AnyElement pick_list(std::string id, std::size_t count, float max_height, Row row) {
    // Each row takes 46 pixels, and the list grows with its rows up to the cap. With a cap of 260,
    // three rows give 138, while six would need 276 and so are held at 260 and scroll. No rows
    // give a height of 0.
    float height = std::min(max_height, static_cast<float>(count) * 46.0f);
    return ui::uniform_list(
               std::move(id), count,
               [row](std::size_t first, std::size_t last, ui::Window&, ui::App&) {
                   // Builds the half-open range from `first` up to but not including `last`, so
                   // the elements returned match the rows asked for.
                   std::vector<ui::AnyElement> out;
                   for (std::size_t i = first; i < last; ++i) {
                       // The slot height must equal the 46 used for the list height above, and be
                       // the same for every row, as a uniform list requires. The gap between rows
                       // is the 4 pixels of bottom padding inside the slot, so it needs no extra
                       // height.
                       out.push_back(
                           ui::div().w_full().h(ui::px(46)).pb(ui::px(4)).flex_col().child(row(i)));
                   }
                   return out;
               })
        .w_full()
        .h(ui::px(height))
        .flex_shrink_0();
}

ui::Div note_picker(CanvasBoard& board, bool zh, WindowCx& cx) {
    // The row closure is handed over to the list and keeps this pointer, so the board must outlive
    // the list element.
    CanvasBoard* b = &board;
    // The 320 limit covers the whole panel, with heading and padding, while the list inside is
    // capped at 260.
    ui::Div panel =
        chrome::panel_frame(chrome::under_menu_button(board, canvas::BoardMenu::NotePicker,
                                                      {.id = "canvas-note-picker",
                                                       .anchor = {.left = 180},
                                                       .width = 300,
                                                       .max_height = 320,
                                                       .accent = color::kMauve,
                                                       .padding = 8,
                                                       .gap = 4,
                                                       .surface_width = surface_width(board),
                                                       .top = canvas::dropdown_top(board.model)}))
            .child(picker_header(
                picker_text(zh, "选择要嵌入白板的 Vault 笔记:", "Pick a vault note to embed:"),
                color::kMauve));
    const auto& picks = board.chrome.note_picks;
    // An empty vault ends here with a message in place of the list. It carries the same element id
    // as the list, and only one of the two is built.
    if (picks.empty()) {
        return panel.child(ui::div()
                               .id("canvas-note-picker-scroll")
                               .p(ui::px(8))
                               .text_color(ui::rgb(color::kOverlay))
                               .child(picker_text(zh, "当前 Vault 暂无可嵌入笔记",
                                                  "This vault has no note to embed")));
    }
    // Made here because the row closure receives only an index and has no `cx`. It is captured by
    // value and turns a board action into a click handler for each row as that row is built.
    chrome::BoardClicks clicks(board, cx);
    return panel.child(
        pick_list("canvas-note-picker-scroll", picks.size(), 260.0f, [b, clicks](std::size_t i) {
            // The entry is looked up when the row is built, not when the picker is. The index is
            // bounded only by the count given to the list, so `note_picks` must keep at least that
            // many entries while the list is in use.
            const NotePick& pick = b->chrome.note_picks[i];
            // Path and excerpt are copied into the action, so a click still adds the right card if
            // the pick list is refreshed in between. The excerpt also becomes the text handed to
            // the new file card.
            ui::Div row = pick_row(fmt::format("canvas-pick-note-{}", i),
                                   clicks([path = pick.path, text = pick.excerpt](BoardModel& m) {
                                       m.add_file_card(path, text);
                                   }))
                              .child(ui::div()
                                         .font_weight(700)
                                         .text_color(ui::rgb(color::kRosewater))
                                         .truncate()
                                         .child(fmt::format("📄 {}", pick.name)));
            // An empty excerpt is replaced by a space, so the second line still has text to lay
            // out and the row keeps its two-line form.
            row.child(ui::div()
                          .text_color(ui::rgb(color::kOverlay))
                          .truncate()
                          .child(pick.excerpt.empty() ? std::string(" ") : pick.excerpt));
            return row;
        }));
}

// Needs no message for an empty list: with no images the list has height 0 and the panel shows the
// heading and the placeholder button.
ui::Div image_picker(CanvasBoard& board, bool zh, WindowCx& cx) {
    CanvasBoard* b = &board;
    ui::Div panel =
        chrome::panel_frame(chrome::under_menu_button(board, canvas::BoardMenu::ImagePicker,
                                                      {.id = "canvas-image-picker",
                                                       .anchor = {.left = 340},
                                                       .width = 280,
                                                       .max_height = 300,
                                                       .accent = color::kPeach,
                                                       .padding = 8,
                                                       .gap = 4,
                                                       .surface_width = surface_width(board),
                                                       .top = canvas::dropdown_top(board.model)}))
            .child(picker_header(picker_text(zh, "选择插入图片卡片:", "Pick an image for a card:"),
                                 color::kPeach));
    chrome::BoardClicks clicks(board, cx);
    // With a cap of 210, four images take 184 pixels and fit, while five would need 230 and
    // scroll.
    panel.child(pick_list(
        "canvas-image-picker-scroll", board.chrome.image_picks.size(), 210.0f,
        [b, clicks](std::size_t i) {
            const ImagePick& pick = b->chrome.image_picks[i];
            return pick_row(fmt::format("canvas-pick-img-{}", i),
                            clicks([path = pick.path](BoardModel& m) { m.add_image_card(path); }))
                .child(ui::div()
                           .text_color(ui::rgb(color::kText))
                           .truncate()
                           .child(fmt::format("🖼️ {}", pick.name)));
        }));
    // Added after the list and outside it, so it stays in place while the images scroll. It passes
    // std::nullopt where a picked row passes a path, giving a card with no image yet.
    return panel.child(chrome::chrome_button(
        "canvas-add-placeholder-image",
        picker_text(zh, "+ 插入空白图片占位卡", "+ Empty Image Placeholder"),
        {.text = color::kPeach, .hover = color::kSurface0, .padding_x = 8, .padding_y = 6},
        chrome::on_board_click(board, cx, [](BoardModel& m) { m.add_image_card(std::nullopt); })));
}

// ---- menus ----

struct MenuRow {
    // Becomes the element id of the item, so it must be unique among the items on screen. This and
    // the two texts are borrowed pointers; the menus below fill them with string literals.
    const char* id;
    // Both languages travel with the row, and menu() picks one, so the functions that list rows
    // need not choose for each text.
    const char* chinese;
    const char* english;
    // Moved out when the menu is built, so a row can be used only once.
    chrome::BoardAction action;
};

// The common builder for menus whose items need nothing but the BoardModel. Callers give the frame
// without a top, which is filled in here, and the rows appear in the order listed. Items that need
// the window, such as exports and plugins, are built separately.
ui::Div menu(CanvasBoard& board, canvas::BoardMenu which, bool zh, WindowCx& cx,
             chrome::PanelFrame frame, std::vector<MenuRow> rows) {
    // Must be set before the frame is moved into under_menu_button on the next line. A top given
    // by the caller is overwritten.
    frame.top = canvas::dropdown_top(board.model);
    ui::Div panel = chrome::panel_frame(chrome::under_menu_button(board, which, std::move(frame)));
    // Taken by non-const reference so that each action can be moved out instead of copied.
    for (MenuRow& row : rows) {
        panel.child(chrome::menu_action_item(row.id, picker_text(zh, row.chinese, row.english),
                                             board, cx, std::move(row.action)));
    }
    return panel;
}

ui::Div layer_menu(CanvasBoard& board, bool zh, WindowCx& cx) {
    using canvas::LayerMove;
    // Returns an action with the mode captured by value. The same pattern is used by the shape,
    // align and template menus, so that one row differs from the next only in its argument.
    auto move = [](LayerMove mode) {
        return [mode](BoardModel& m) { m.move_selected_layer(mode); };
    };
    // No accent is given, so the panel keeps the default of PanelFrame.
    return menu(board, canvas::BoardMenu::LayerMenu, zh, cx,
                {.id = "canvas-layer-dropdown",
                 .anchor = {.left = 520},
                 .width = 160,
                 .surface_width = surface_width(board)},
                {{"layer-front", "⬆ 置于顶层", "⬆ Bring to Front", move(LayerMove::ToFront)},
                 {"layer-fwd", "↑ 上移一层", "↑ Bring Forward", move(LayerMove::Forward)},
                 {"layer-bwd", "↓ 下移一层", "↓ Send Backward", move(LayerMove::Backward)},
                 {"layer-back", "⬇ 置于底层", "⬇ Send to Back", move(LayerMove::ToBack)}});
}

// The shape names are plain strings, the same ones shape_label in the floating bar compares with.
// A misspelt name would compile, and a card storing it would be labelled as an ordinary card
// there.
ui::Div shape_menu(CanvasBoard& board, bool zh, WindowCx& cx) {
    // Captures the pointer and not a copy of the text, which is valid only because the callers
    // pass literals. Text built at run time would have to be held in a std::string.
    auto add = [](const char* shape) {
        return [shape](BoardModel& m) { m.add_flowchart_shape(shape); };
    };
    return menu(
        board, canvas::BoardMenu::ShapeMenu, zh, cx,
        {.id = "canvas-shape-dropdown",
         .anchor = {.left = 470},
         .width = 212,
         .accent = color::kTeal,
         .surface_width = surface_width(board)},
        {{"shape-terminator", "◯ 开始 / 结束 (椭圆)", "◯ Start / End (oval)", add("terminator")},
         {"shape-diamond", "◇ 判断分支 (菱形)", "◇ Decision (diamond)", add("diamond")},
         {"shape-parallelogram", "▱ 输入 / 输出", "▱ Input / Output", add("parallelogram")},
         {"shape-subroutine", "▯ 子流程 (双竖线)", "▯ Subprocess (double bars)",
          add("subroutine")}});
}

// The first two rows call layout functions of their own, while the other four go through
// apply_align with a mode. A new alignment therefore needs only a row with its AlignMode, but a
// new layout needs its own action.
ui::Div align_menu(CanvasBoard& board, bool zh, WindowCx& cx) {
    using canvas::AlignMode;
    auto align = [](AlignMode mode) { return [mode](BoardModel& m) { m.apply_align(mode); }; };
    return menu(board, canvas::BoardMenu::AlignMenu, zh, cx,
                {.id = "canvas-align-dropdown",
                 .anchor = {.left = 600},
                 .width = 204,
                 .surface_width = surface_width(board)},
                {{"align-grid", "✨ 自动网格排列", "✨ Arrange in Grid",
                  [](BoardModel& m) { m.apply_grid_layout(); }},
                 {"align-flow", "🌳 流程图分层排布", "🌳 Layered Flow Layout",
                  [](BoardModel& m) { m.apply_flow_layout(); }},
                 {"align-left", "⇤ 左对齐卡片", "⇤ Align Left", align(AlignMode::Left)},
                 {"align-cx", "⇹ 水平居中对齐", "⇹ Centre Horizontally", align(AlignMode::CenterX)},
                 {"align-top", "⊤ 顶部对齐", "⊤ Align Top", align(AlignMode::Top)},
                 {"align-dist", "↔ 水平等距分布", "↔ Distribute Horizontally",
                  align(AlignMode::DistributeX)}});
}

ui::Div template_menu(CanvasBoard& board, bool zh, WindowCx& cx) {
    // The number is what selects the template in the model, not the position of the row. Rows can
    // be reordered freely as long as each keeps its number.
    auto preset = [](int n) { return [n](BoardModel& m) { m.apply_template(n); }; };
    return menu(
        board, canvas::BoardMenu::TemplateMenu, zh, cx,
        {.id = "canvas-template-dropdown",
         .anchor = {.right = 64},
         .width = 196,
         .accent = color::kGreen},
        {{"tpl-business", "📋 业务审批流程图", "📋 Approval Flowchart", preset(0)},
         {"tpl-arch", "🏗️ 系统架构分层图", "🏗️ Layered Architecture", preset(1)},
         {"tpl-state", "🔄 订单状态机图", "🔄 Order State Machine", preset(2)}});
}

// Does not use menu(), because an export needs the AppWindow and a BoardAction is given only the
// BoardModel. It sets the top of its frame itself for the same reason.
ui::Div export_menu(CanvasBoard& board, bool zh, WindowCx& cx) {
    CanvasBoard* b = &board;
    ui::Div panel =
        chrome::panel_frame(chrome::under_menu_button(board, canvas::BoardMenu::ExportMenu,
                                                      {.id = "canvas-export-dropdown",
                                                       .anchor = {.right = 64},
                                                       .width = 210,
                                                       .accent = color::kSky,
                                                       .top = canvas::dropdown_top(board.model)}));
    struct Row {
        const char* id;
        const char* chinese;
        const char* english;
        // The value handed to export_canvas to choose the format. It need not match the end of the
        // element id: "export-json" passes "canvas".
        const char* ext;
    };
    for (Row row :
         {Row{"export-draw", "🎨 导出为手绘批注 (.draw)", "🎨 As Sketch Notes (.draw)", "draw"},
          Row{"export-pdf", "📄 导出 PDF 矢量文档", "📄 As PDF Document", "pdf"},
          Row{"export-svg", "🖼️ 导出 SVG 矢量图", "🖼️ As SVG Image", "svg"},
          Row{"export-mmd", "🧜 导出 Mermaid (.mmd)", "🧜 As Mermaid (.mmd)", "mmd"},
          Row{"export-md", "📝 导出 Markdown 汇总", "📝 As Markdown Summary", "md"},
          Row{"export-json", "📦 导出 .canvas JSON", "📦 As .canvas JSON", "canvas"}}) {
        // The listener copies the `ext` pointer, not the row, which is gone after this iteration.
        // The pointer stays valid because it refers to a literal. The board is held by pointer and
        // must outlive the button.
        panel.child(chrome::chrome_button(
            row.id, picker_text(zh, row.chinese, row.english),
            {.background = color::kBase, .hover = color::kSurface0},
            cx.listener([b, ext = row.ext](AppWindow& w, const ui::ClickEvent&, ui::Window& window,
                                           WindowCx& c) {
                // The export comes first, so the drain that follows sees the board as the export
                // left it.
                export_canvas(w, *b, ext, c);
                drain_canvas_board(w, &window, c);
                c.notify();
            })));
    }
    return panel;
}

ui::Div plugin_menu(CanvasBoard& board, bool zh, WindowCx& cx) {
    CanvasBoard* b = &board;
    // A long list scrolls inside the board: every plugin can be reached.
    const float top = canvas::dropdown_top(board.model);
    // The height left below the top of the dropdown, less a margin of 16. On a board 800 high with
    // a top of 60 this is 724. At a height of 180 it is 104, and the panel then uses the minimum
    // of 120, so on a very low board it may reach past the margin or the edge.
    const float room = board.model.viewport_size().y - top - 16.0f;
    // Uses the same `top` as the calculation of the room, so position and maximum height agree.
    // The heading is a child of the scrolling panel and moves with the rows.
    ui::Div panel =
        chrome::panel_frame(chrome::under_menu_button(board, canvas::BoardMenu::PluginMenu,
                                                      {.id = "canvas-plugin-dropdown",
                                                       .anchor = {.right = 64},
                                                       .width = 300,
                                                       .max_height = std::max(room, 120.0f),
                                                       .accent = color::kMauve,
                                                       .padding = 8,
                                                       .gap = 6,
                                                       .top = top}))
            .overflow_y_scroll()
            .child(ui::div()
                       .flex_shrink_0()
                       .px(ui::px(4))
                       .font_weight(700)
                       .text_color(ui::rgb(color::kMauve))
                       .child(picker_text(zh, "🔌 插件内核（QuickJS + Wasm WIT）",
                                          "🔌 Plugin Engine (QuickJS + Wasm WIT)")));
    // Every row is built, unlike in pick_list, since the panel itself scrolls and the rows have no
    // fixed height. Each row refuses to shrink, as otherwise the column could squeeze the rows to
    // fit instead of overflowing and scrolling.
    for (const plugins::PluginManifest& listed : board.chrome.plugins) {
        // A copy for this iteration, in English unless `zh`. Its id is used to run the plugin, so
        // the English manifest must carry the same id as the listed one and differ only in its
        // texts.
        const plugins::PluginManifest plugin =
            zh ? listed : plugins::english_builtin_manifest(listed);
        panel.child(
            ui::div()
                .id("plugin-run-" + plugin.id)
                .flex_shrink_0()
                .py(ui::px(6))
                .px(ui::px(10))
                .rounded(ui::px(6))
                .bg(ui::rgb(color::kBase))
                .hover([](ui::StyleBuilder& s) { s.bg(ui::rgb(color::kSurface0)); })
                .border_1()
                .border_color(ui::rgb(color::kSurface0))
                .cursor(ui::CursorStyle::PointingHand)
                .flex_col()
                .gap(ui::px(2))
                .on_click(cx.listener([b, id = plugin.id](AppWindow& w, const ui::ClickEvent&,
                                                          ui::Window& window, WindowCx& c) {
                    // The plugin is found by the id copied into the listener, because the manifest
                    // copy ends with the loop iteration. The drain runs after the plugin, so it
                    // works on the board as the plugin left it.
                    run_canvas_plugin(w, *b, id, c);
                    drain_canvas_board(w, &window, c);
                }))
                .child(chrome::label(plugin.name, color::kText, true))
                .child(chrome::label(plugin.description, color::kOverlay)));
    }
    return panel;
}

}  // namespace

// ---- the overlays ----

std::vector<ui::Div> render_picker_overlays(AppWindow& w, CanvasBoard& board, WindowCx& cx) {
    // Must come before the pickers are built, since they take their row counts from these lists
    // and later index into them. It runs on each call, even when no menu is open.
    refresh_canvas_pick_lists(w, board, false);
    const canvas::BoardMenus& menus = board.model.menus();
    const bool zh = prefers_chinese(w.appearance->locale);
    // The flags are tested one by one and do not exclude each other here: two open menus give two
    // panels, in the order below, and none open gives an empty vector. A new dropdown needs its
    // own flag in BoardMenus and a line here.
    std::vector<ui::Div> out;
    if (menus.note_picker_open) out.push_back(note_picker(board, zh, cx));
    if (menus.image_picker_open) out.push_back(image_picker(board, zh, cx));
    if (menus.layer_menu_open) out.push_back(layer_menu(board, zh, cx));
    if (menus.shape_menu_open) out.push_back(shape_menu(board, zh, cx));
    if (menus.align_menu_open) out.push_back(align_menu(board, zh, cx));
    if (menus.asset_library_open) out.push_back(render_asset_library(board, zh, cx));
    if (menus.plugin_menu_open) out.push_back(plugin_menu(board, zh, cx));
    if (menus.template_menu_open) out.push_back(template_menu(board, zh, cx));
    if (menus.export_menu_open) out.push_back(export_menu(board, zh, cx));
    return out;
}

}  // namespace ombrix::app
