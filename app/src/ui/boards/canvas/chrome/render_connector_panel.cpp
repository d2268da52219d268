// The properties panel's connector card.

#include "ui/boards/canvas/chrome/render_connector_panel.hpp"

#include <fmt/core.h>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/chrome/chrome_widgets.hpp"

namespace ombrix::app {

namespace {

using canvas::BoardModel;
namespace color = chrome::color;

ui::Div small_button(std::string id, std::string text, uint32_t background, uint32_t text_color,
                     std::optional<uint32_t> hover, ui::ClickHandler click, bool bold = false,
                     float padding_x = 8) {
    return chrome::chrome_button(std::move(id), std::move(text),
                                 {.background = background,
                                  .text = text_color,
                                  .hover = hover,
                                  .bold = bold,
                                  .padding_x = padding_x,
                                  .padding_y = 2,
                                  .radius = 4},
                                 std::move(click));
}

ui::Div arrow_button(CanvasBoard& board, WindowCx& cx, std::string id, std::string text,
                     bool active, std::optional<std::string> mode) {
    return chrome::chrome_button(
               std::move(id), std::move(text),
               {.background = active ? color::kBlue : color::kButton,
                .text = active ? color::kCrust : color::kText,
                .hover = active ? color::kLavender : color::kSurface0,
                .bold = active,
                .padding_x = 0,
                .padding_y = 2,
                .radius = 4},
               chrome::on_board_click(board, cx,
                                      [mode](BoardModel& m) { m.set_selected_edge_arrow(mode); }))
        .flex_1()
        .flex()
        .justify_center();
}

ui::Div caption(std::string text) {
    return chrome::label(std::move(text), color::kSubtext);
}

ui::Div spread_row(std::string text, ui::Div control) {
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .child(caption(std::move(text)))
        .child(std::move(control));
}

}  // namespace

std::string connection_end_title(CanvasBoard& board, std::string_view id) {
    const canvas::CanvasNode* card = board.model.find_node(id);
    return card ? canvas::node_shown_title(*card) : std::string(id);
}

ui::Div render_connector_panel(CanvasBoard& board, const canvas::CanvasEdge& edge, WindowCx& cx) {
    CanvasBoard* b = &board;
    auto click = [&](chrome::BoardAction a) {
        return chrome::on_board_click(board, cx, std::move(a));
    };

    ui::Div labels = ui::div().flex_row().flex_wrap().gap(ui::px(4)).child(small_button(
        "inspector-edge-apply-label", "✓ 应用", color::kGreen, color::kCrust, std::nullopt,
        click([](BoardModel& m) { m.apply_selected_edge_label(std::nullopt); }), true));
    for (const char* quick : {"关联", "依赖", "输出", "清除"}) {
        std::string text = std::string(quick) == "清除" ? std::string() : std::string(quick);
        labels.child(small_button(
            fmt::format("inspector-edge-preset-{}", quick), quick, color::kButton, color::kText,
            color::kSurface0, click([text](BoardModel& m) { m.apply_selected_edge_label(text); }),
            false, 6));
    }

    // Enter applies the label (the input's own Submitted event); Escape
    // hands the keys back to the board; no other key reaches the board.
    ui::Div input_box =
        ui::div()
            .id("inspector-edge-label-input")
            .w_full()
            .h(ui::px(34))
            .rounded(ui::px(6))
            .bg(ui::rgb(color::kCrust))
            .border_1()
            .border_color(ui::rgb(color::kSurface1))
            .overflow_hidden()
            .on_key_down(cx.listener([b](AppWindow& w, const ui::KeyDownEvent& e,
                                         ui::Window& window, WindowCx& c) {
                const ui::Modifiers& mods = e.keystroke.modifiers;
                if (!e.keystroke.key_char.empty() && !mods.control && !mods.platform && !mods.alt) {
                    return;
                }
                c.stop_propagation();
                if (e.keystroke.key == "escape") {
                    b->model.on_key_down({.key = "escape", .edge_label_editor_focused = true});
                    drain_canvas_board(w, &window, c);
                }
            }))
            .child(board.chrome.edge_label.entity);

    bool forward = edge.arrow != "both" && edge.arrow != "none";
    ui::Div colors =
        ui::div().flex_row().flex_wrap().items_center().gap(ui::px(6)).child(small_button(
            "inspector-edge-color-default", "默认", edge.color ? color::kButton : color::kSurface1,
            color::kText, std::nullopt,
            click([](BoardModel& m) { m.set_selected_edge_color(std::nullopt); }), false, 6));
    for (const chrome::ColorPreset& p : chrome::kColorPresets) {
        colors.child(chrome::color_swatch(fmt::format("inspector-edge-color-{}", p.code), p.swatch,
                                          2,
                                          edge.color == p.code ? color::kRosewater : color::kCrust,
                                          click([code = std::string(p.code)](BoardModel& m) {
                                              m.set_selected_edge_color(code);
                                          })));
    }

    std::string id = edge.id;
    return ui::div()
        .id("inspector-edge-card")
        .flex_shrink_0()
        .flex_col()
        .gap(ui::px(10))
        .p(ui::px(10))
        .rounded(ui::px(8))
        .bg(ui::rgb(color::kBase))
        .border_1()
        .border_color(ui::rgb(color::kYellow))
        .child(chrome::label("选中: 连线", color::kYellow, true))
        .child(chrome::label(fmt::format("{} → {}", connection_end_title(board, edge.from_node),
                                         connection_end_title(board, edge.to_node)),
                             color::kText))
        .child(ui::div()
                   .flex_col()
                   .gap(ui::px(4))
                   .child(caption("连线标签"))
                   .child(std::move(input_box))
                   .child(std::move(labels)))
        .child(ui::div()
                   .flex_col()
                   .gap(ui::px(4))
                   .child(caption("箭头"))
                   .child(ui::div()
                              .flex_row()
                              .gap(ui::px(4))
                              .child(arrow_button(board, cx, "arrow-forward", "单向 →", forward,
                                                  std::nullopt))
                              .child(arrow_button(board, cx, "arrow-both", "双向 ↔",
                                                  edge.arrow == "both", "both"))
                              .child(arrow_button(board, cx, "arrow-none", "无 —",
                                                  edge.arrow == "none", "none"))))
        .child(spread_row(
            "线型",
            small_button("inspector-edge-dashed-toggle", edge.dashed ? "虚线 - - -" : "实线 ───",
                         color::kButton, color::kBlue, color::kSurface0,
                         click([](BoardModel& m) { m.toggle_selected_edge_dashed(); }))))
        .child(spread_row(
            "连线路径",
            small_button("inspector-edge-routing-toggle",
                         edge.routing == "orthogonal" ? "折线 ┐" : "曲线 ∿", color::kButton,
                         color::kTeal, color::kSurface0,
                         click([](BoardModel& m) { m.toggle_selected_edge_routing(); }))))
        .child(ui::div()
                   .flex_col()
                   .gap(ui::px(4))
                   .child(caption(fmt::format("颜色 ({})", chrome::color_preset_name(edge.color))))
                   .child(std::move(colors)))
        .child(chrome::chrome_button("inspector-edge-remove", "✂️ 断开此连线",
                                     {.background = color::kRemove,
                                      .text = color::kRed,
                                      .hover = color::kRemoveHover,
                                      .bold = true,
                                      .padding_x = 0,
                                      .padding_y = 6},
                                     click([id](BoardModel& m) { m.remove_edge(id); }))
                   .w_full()
                   .flex()
                   .justify_center());
}

}  // namespace ombrix::app
