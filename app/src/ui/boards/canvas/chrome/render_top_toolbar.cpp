// The canvas board's top toolbar.

#include "ui/boards/canvas/chrome/render_top_toolbar.hpp"

#include <algorithm>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/canvas/chrome/chrome_ops.hpp"
#include "ui/boards/canvas/chrome/chrome_widgets.hpp"

namespace ombrix::app {

namespace {

using canvas::BoardMenu;
using canvas::BoardModel;
using canvas::CanvasTool;
namespace color = chrome::color;

// Without flex_shrink_0 a crowded toolbar could squeeze the 1 px line away. Each call makes a new
// element, since a divider is handed over to the toolbar when it is added.
ui::Div divider() {
    return ui::div().w(ui::px(1)).h(ui::px(20)).flex_shrink_0().bg(ui::rgb(color::kSurface0));
}

ui::Div mode_chip(CanvasBoard& board, WindowCx& cx, std::string id, std::string text,
                  CanvasTool tool) {
    // The highlight is read from the model at render time, so a tool chosen by other means is also
    // shown correctly at the next render. The click only names the tool; it does not update the
    // chip itself.
    bool active = board.model.tool() == tool;
    return chrome::chrome_button(
        std::move(id), std::move(text),
        {.background = active ? color::kBlue : color::kMantle,
         .text = active ? color::kCrust : color::kText,
         .hover = active ? color::kLavender : color::kSurface0,
         .bold = active},
        chrome::on_board_click(board, cx, [tool](BoardModel& m) { m.choose_tool(tool); }));
}

// Menu buttons do not use on_board_click, because toggle_canvas_menu needs the AppWindow and the
// context, which a plain board action does not receive. Every menu button of the toolbar gets its
// handler here.
ui::ClickHandler toggle(CanvasBoard& board, WindowCx& cx, BoardMenu menu) {
    // The handler runs after this function has returned, so it holds the board by pointer; the
    // board must outlive the button.
    CanvasBoard* b = &board;
    return cx.listener(
        [b, menu](AppWindow& w, const ui::ClickEvent&, ui::Window& window, WindowCx& c) {
            // The toggle comes first so that the drain after it can handle whatever the toggle
            // left on the board, within the same click. The plugin button further down keeps the
            // same order.
            toggle_canvas_menu(w, *b, menu, c);
            drain_canvas_board(w, &window, c);
        });
}

// An outlined button in an accent colour that fills while its menu is open.
ui::Div accent_menu_button(CanvasBoard& board, WindowCx& cx, std::string id, std::string text,
                           uint32_t accent, BoardMenu menu) {
    // While open, the button has the accent as its fill and dark text, and no hover colour, since
    // a grey hover would hide the fill just after the click, when the pointer is still on it.
    // Closed, the accent moves to the text.
    bool open = board.model.menus().is_open(menu);
    return chrome::opens_menu(
        chrome::chrome_button(std::move(id), std::move(text),
                              {.background = open ? accent : color::kButton,
                               .text = open ? color::kCrust : accent,
                               .hover = open ? std::nullopt : std::optional(color::kSurface0),
                               .border = color::kSurface1,
                               .bold = true},
                              toggle(board, cx, menu)),
        board, menu);
}

// One and the same plugin must meet both conditions: an id containing "gtd", in lower case and at
// any position, and a placement on the canvas bar. "wasm:gtd_workflow" passes the first test,
// "wasm:GTD" does not, and an empty plugin list gives false.
bool offers_gtd(const CanvasChromeState& chrome) {
    return std::any_of(chrome.plugins.begin(), chrome.plugins.end(), [](const auto& m) {
        return m.id.find("gtd") != std::string::npos &&
               std::find(m.placements.begin(), m.placements.end(),
                         plugins::PluginPlacement::CanvasBar) != m.placements.end();
    });
}

}  // namespace

ui::Div render_top_toolbar(AppWindow& w, CanvasBoard& board, WindowCx& cx) {
    // `m` and the menus are references into the board, not copies, so what is read below is the
    // state after the plugin refresh. The toolbar is built from that state anew at each call and
    // keeps nothing of its own between calls.
    const BoardModel& m = board.model;
    const canvas::BoardMenus& menus = m.menus();
    CanvasBoard* b = &board;
    // Must come before offers_gtd is asked below, because that reads the plugin list in
    // board.chrome, which would otherwise be from an earlier refresh.
    refresh_canvas_plugins(w, board, false);
    // Read from the locale at each render, so a change of language reaches the toolbar the next
    // time it is drawn.
    const bool zh = prefers_chinese(w.appearance->locale);
    auto tr = [zh](const char* chinese, const char* english) { return zh ? chinese : english; };

    // The four chips share one frame because only one tool is active at a time. The connect chip
    // also shows progress: once a source card has been picked, its text asks for the target until
    // the model drops the source id.
    ui::Div modes =
        ui::div()
            .flex_row()
            .flex_shrink_0()
            .p(ui::px(2))
            .gap(ui::px(2))
            .rounded(ui::px(8))
            .bg(ui::rgb(color::kCrust))
            .border_1()
            .border_color(ui::rgb(color::kSurface0))
            .child(mode_chip(board, cx, "canvas-mode-select", tr("↖ 选择", "↖ Select"),
                             CanvasTool::Select))
            .child(mode_chip(board, cx, "canvas-mode-pan", tr("✋ 平移", "✋ Pan"), CanvasTool::Pan))
            .child(mode_chip(
                board, cx, "canvas-mode-connect",
                m.connect_source_id() ? tr("🔗 选目标", "🔗 Pick Target") : tr("🔗 连线", "🔗 Connect"),
                CanvasTool::Connect))
            .child(
                mode_chip(board, cx, "canvas-mode-text", tr("T 文字", "T Text"), CanvasTool::Text));

    // Two kinds of button are mixed here. Card and group change the model directly on a click,
    // while note card, image and flowchart only toggle a menu and fill with their accent while it
    // is open.
    ui::Div add =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::px(6))
            .child(chrome::chrome_button(
                "canvas-add-card", tr("+ 卡片", "+ Card"),
                {.background = color::kBlue,
                 .text = color::kCrust,
                 .hover = color::kLavender,
                 .bold = true},
                chrome::on_board_click(board, cx, [](BoardModel& bm) { bm.add_text_card(); })))
            .child(accent_menu_button(board, cx, "canvas-add-note-card",
                                      tr("+ 笔记卡片", "+ Note Card"), color::kMauve,
                                      BoardMenu::NotePicker))
            .child(chrome::chrome_button(
                "canvas-add-group", tr("+ 分组", "+ Group"),
                {.text = color::kYellow,
                 .hover = color::kSurface0,
                 .border = color::kSurface1,
                 .bold = true},
                chrome::on_board_click(board, cx, [](BoardModel& bm) { bm.add_group_card(); })))
            .child(accent_menu_button(board, cx, "canvas-add-image", tr("+ 图片", "+ Image"),
                                      color::kPeach, BoardMenu::ImagePicker))
            .child(accent_menu_button(board, cx, "canvas-add-flowchart",
                                      tr("+ 流程 ▾", "+ Flowchart ▾"), color::kTeal,
                                      BoardMenu::ShapeMenu));

    // Read once, so that text, fill and hover always agree. The click calls the model's toggle
    // instead of passing the opposite of `snap`, so it works from the state at that moment and not
    // from the one drawn.
    bool snap = m.snap_to_grid();
    ui::Div snap_button = chrome::chrome_button(
        "canvas-toggle-snap",
        snap ? tr("🧲 吸附 开", "🧲 Snap On") : tr("🧲 吸附 关", "🧲 Snap Off"),
        {.background = snap ? color::kGreen : color::kButton,
         .text = snap ? color::kCrust : color::kSubtext,
         .hover = snap ? color::kTeal : color::kSurface0,
         .border = color::kSurface1,
         .bold = true},
        chrome::on_board_click(board, cx, [](BoardModel& bm) { bm.toggle_snap(); }));

    // Both buttons turn a neutral grey when open, not their accent, so they are built by hand and
    // not with accent_menu_button. The layer button's text is dimmed while there is no primary
    // card, but its handler is the same and the menu still opens.
    ui::Div arrange =
        ui::div()
            .flex_row()
            .gap(ui::px(6))
            .child(chrome::opens_menu(
                chrome::chrome_button(
                    "canvas-layer-menu-btn", tr("🗂 图层 ▾", "🗂 Layers ▾"),
                    {.background = menus.layer_menu_open ? color::kSurface1 : color::kButton,
                     .text = m.primary_node_id() ? color::kText : color::kOverlay,
                     .hover = color::kSurface0,
                     .border = color::kSurface1},
                    toggle(board, cx, BoardMenu::LayerMenu)),
                board, BoardMenu::LayerMenu))
            .child(chrome::opens_menu(
                chrome::chrome_button(
                    "canvas-align-menu-btn", tr("📐 对齐 ▾", "📐 Align ▾"),
                    {.background = menus.align_menu_open ? color::kSurface1 : color::kButton,
                     .text = color::kGreen,
                     .hover = color::kSurface0,
                     .border = color::kSurface1},
                    toggle(board, cx, BoardMenu::AlignMenu)),
                board, BoardMenu::AlignMenu));

    // ml_auto takes up the free width and so pushes this group to the right edge. Undo and redo
    // are only greyed when their stacks are empty; a click still reaches the model. Export is
    // spelled out because it uses two colours, sky for the text when closed and blue for the fill
    // when open, while accent_menu_button knows only one.
    ui::Div right =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::px(6))
            .ml_auto()
            .child(chrome::chrome_button(
                "canvas-undo-btn", tr("↶ 撤销", "↶ Undo"),
                {.text = m.undo_stack().empty() ? color::kSurface2 : color::kText,
                 .hover = color::kSurface0,
                 .border = color::kSurface1},
                chrome::on_board_click(board, cx, [](BoardModel& bm) { bm.undo(); })))
            .child(chrome::chrome_button(
                "canvas-redo-btn", tr("↷ 重做", "↷ Redo"),
                {.text = m.redo_stack().empty() ? color::kSurface2 : color::kText,
                 .hover = color::kSurface0,
                 .border = color::kSurface1},
                chrome::on_board_click(board, cx, [](BoardModel& bm) { bm.redo(); })))
            .child(chrome::opens_menu(
                chrome::chrome_button(
                    "canvas-export-menu-btn", tr("📤 导出 ▾", "📤 Export ▾"),
                    {.background = menus.export_menu_open ? color::kBlue : color::kButton,
                     .text = menus.export_menu_open ? color::kCrust : color::kSky,
                     .hover = color::kSurface0,
                     .border = color::kSurface1,
                     .bold = true},
                    toggle(board, cx, BoardMenu::ExportMenu)),
                board, BoardMenu::ExportMenu))
            .child(accent_menu_button(board, cx, "canvas-template-menu-btn",
                                      tr("📋 模板 ▾", "📋 Templates ▾"), color::kGreen,
                                      BoardMenu::TemplateMenu))
            .child(accent_menu_button(board, cx, "canvas-asset-menu-btn",
                                      tr("🧩 素材库 ▾", "🧩 Assets ▾"), color::kPeach,
                                      BoardMenu::AssetLibrary))
            .child(accent_menu_button(board, cx, "canvas-plugin-menu-btn",
                                      tr("🔌 插件 ▾", "🔌 Plugins ▾"), color::kMauve,
                                      BoardMenu::PluginMenu));
    // Decided at each render, so the button comes and goes with the plugin list. It is appended to
    // the finished group, after the plugin menu and before the inspector toggle.
    if (offers_gtd(board.chrome)) {
        right.child(chrome::chrome_button(
            "canvas-quick-gtd-btn", tr("📋 GTD 看板", "📋 GTD Board"),
            {.text = color::kTeal, .hover = color::kSurface0, .border = color::kTeal, .bold = true},
            cx.listener([b](AppWindow& w, const ui::ClickEvent&, ui::Window& window, WindowCx& c) {
                // Starts the plugin directly by its id, without opening the plugin menu. The board
                // is then drained with this click's window, so that the results of the run are
                // dealt with at once.
                run_canvas_plugin(w, *b, "wasm:gtd_workflow", c);
                drain_canvas_board(w, &window, c);
            })));
    }
    bool shown = m.show_inspector();
    // Added last, so it stays at the far right whether or not the button above it is there. The
    // handler asks the model again and does not capture `shown`, so it flips the current state.
    // Unlike the arrows in the panel's header, which only close it, this button works both ways.
    right.child(chrome::chrome_button(
        "canvas-toggle-inspector-btn",
        shown ? tr("属性 ›", "Properties ›") : tr("‹ 属性", "‹ Properties"),
        {.background = shown ? color::kSurface0 : color::kButton,
         .text = color::kSubtext,
         .hover = color::kSurface1,
         .border = color::kSurface1,
         .padding_x = 8},
        chrome::on_board_click(
            board, cx, [](BoardModel& bm) { bm.set_show_inspector(!bm.show_inspector()); })));

    // The height is a minimum and the row may wrap: when the window is too narrow for all groups,
    // the bar grows beyond 46 px onto further lines instead of clipping buttons. No divider
    // precedes the last group, since its automatic margin already sets it apart.
    return chrome::keep_pointer(ui::div()
                                    .id("canvas-top-toolbar")
                                    .w_full()
                                    .min_h(ui::px(46))
                                    .flex_shrink_0()
                                    .px(ui::px(12))
                                    .py(ui::px(6))
                                    .flex_wrap()
                                    .bg(ui::rgb(color::kMantle))
                                    .border_b_1()
                                    .border_color(ui::rgb(color::kSurface0))
                                    .flex_row()
                                    .items_center()
                                    .gap(ui::px(8))
                                    .child(std::move(modes))
                                    .child(divider())
                                    .child(std::move(add))
                                    .child(divider())
                                    .child(std::move(snap_button))
                                    .child(divider())
                                    .child(std::move(arrange))
                                    .child(std::move(right)));
}

}  // namespace ombrix::app
