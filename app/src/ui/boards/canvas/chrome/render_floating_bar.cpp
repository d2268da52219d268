// The canvas board's floating selection bar and its colour row.

#include "ui/boards/canvas/chrome/render_floating_bar.hpp"

#include <fmt/core.h>

#include "ombrix/canvas/chrome_placement.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/chrome/chrome_widgets.hpp"

namespace ombrix::app {

namespace {

using canvas::BoardModel;
namespace color = chrome::color;

const char* shape_label(const std::optional<std::string>& shape) {
    if (shape == "terminator") return "起止椭圆";
    if (shape == "diamond") return "判断菱形";
    if (shape == "parallelogram") return "输入输出";
    if (shape == "subroutine") return "子流程";
    if (shape == "plain_text") return "纯文字";
    return "矩形卡片";
}

const char* size_label(const std::optional<std::string>& size) {
    if (size == "sm") return "S";
    if (size == "lg") return "L";
    if (size == "xl") return "XL";
    return "M";
}

const char* align_label(const std::optional<std::string>& align) {
    if (align == "center") return "中";
    if (align == "right") return "右";
    return "左";
}

const char* font_label(const std::optional<std::string>& font) {
    if (font == "mono") return "等宽";
    if (font == "serif") return "衬线";
    return "无衬";
}

ui::Div bar_button(CanvasBoard& board, WindowCx& cx, std::string id, std::string text,
                   chrome::ButtonLook look, chrome::BoardAction action) {
    look.padding_x = 8;
    return chrome::chrome_button(std::move(id), std::move(text), look,
                                 chrome::on_board_click(board, cx, std::move(action)));
}

ui::Div color_row(CanvasBoard& board, WindowCx& cx, bool nodes) {
    auto set = [nodes](std::optional<std::string> code) {
        return [nodes, code](BoardModel& m) {
            if (nodes) {
                m.set_selected_node_color(code);
            } else {
                m.set_selected_edge_color(code);
            }
        };
    };
    ui::Div row =
        ui::div()
            .id("canvas-floating-color-row")
            .h(ui::px(canvas::kFloatingColorRowHeight))
            .flex_row()
            .items_center()
            .gap(ui::px(6))
            .py(ui::px(6))
            .px(ui::px(10))
            .rounded(ui::px(8))
            .bg(ui::rgb(color::kMantle))
            .border_1()
            .border_color(ui::rgb(color::kSurface1))
            .shadow_md()
            .child(chrome::chrome_button("float-color-default", "默认",
                                         {.background = color::kSurface0,
                                          .hover = color::kSurface1,
                                          .padding_x = 6,
                                          .padding_y = 2,
                                          .radius = 4},
                                         chrome::on_board_click(board, cx, set(std::nullopt))));
    for (const chrome::ColorPreset& p : chrome::kColorPresets) {
        row.child(
            chrome::color_swatch(fmt::format("float-swatch-{}", p.code), p.swatch, 1, color::kCrust,
                                 chrome::on_board_click(board, cx, set(std::string(p.code)))));
    }
    return row;
}

ui::Div bar_frame(std::string id) {
    return chrome::keep_pointer(ui::div()
                                    .id(std::move(id))
                                    .absolute()
                                    .top(ui::px(canvas::kFloatingBarTop))
                                    .right(ui::px(canvas::kFloatingBarRight))
                                    .flex_col()
                                    .items_end()
                                    .gap(ui::px(canvas::kFloatingBarGap)));
}

// The bar's rows keep the heights the dropdowns below them are placed by.
ui::Div main_row(uint32_t border) {
    return ui::div()
        .h(ui::px(canvas::kFloatingBarRowHeight))
        .flex_row()
        .items_center()
        .gap(ui::px(6))
        .py(ui::px(6))
        .px(ui::px(10))
        .rounded(ui::px(8))
        .bg(ui::rgb(color::kMantle))
        .border_1()
        .border_color(ui::rgb(border))
        .shadow_lg();
}

ui::Div node_bar(CanvasBoard& board, const canvas::CanvasNode& card, WindowCx& cx) {
    const BoardModel& m = board.model;
    std::size_t count = std::max<std::size_t>(1, m.selected_node_ids().size());
    ui::Div row = main_row(color::kSurface1);
    if (count < 2) {
        row.child(bar_button(board, cx, "float-card-edit",
                             card.type == "file" ? "↗ 打开" : "✏️ 编辑",
                             {.text = color::kBlue, .hover = color::kSurface0},
                             [](BoardModel& bm) { bm.open_or_edit_primary(); }));
    } else {
        row.child(ui::div()
                      .py(ui::px(4))
                      .px(ui::px(8))
                      .rounded(ui::px(6))
                      .bg(ui::rgb(color::kSurface0))
                      .text_size(ui::px(12))
                      .text_color(ui::rgb(color::kBlue))
                      .font_weight(600)
                      .whitespace_nowrap()
                      .child(fmt::format("已选 {} 项", count)));
    }
    if (count < 2 && card.type == "text") {
        using Style = BoardModel::TextStyle;
        auto cycle = [](Style s) {
            return [s](BoardModel& bm) { bm.cycle_primary_text_style(s); };
        };
        row.child(bar_button(
                      board, cx, "float-card-shape", fmt::format("◇ {}", shape_label(card.shape)),
                      {.text = color::kTeal, .hover = color::kSurface0}, cycle(Style::Shape)))
            .child(bar_button(
                board, cx, "float-text-size", fmt::format("Aa {}", size_label(card.font_size)),
                {.text = color::kYellow, .hover = color::kSurface0}, cycle(Style::Size)))
            .child(bar_button(
                board, cx, "float-text-align", fmt::format("≡ {}", align_label(card.text_align)),
                {.text = color::kMauve, .hover = color::kSurface0}, cycle(Style::Align)))
            .child(bar_button(
                board, cx, "float-text-font", fmt::format("字 {}", font_label(card.font_family)),
                {.text = color::kGreen, .hover = color::kSurface0}, cycle(Style::Font)));
    }
    bool colors = m.menus().color_row_open;
    row.child(bar_button(board, cx, "float-card-dup", "📋 复制",
                         {.text = color::kText, .hover = color::kSurface0},
                         [](BoardModel& bm) { bm.duplicate_selected(); }))
        .child(bar_button(board, cx, "float-card-lock", card.locked ? "🔓 解锁" : "🔒 锁定",
                          {.background = card.locked ? color::kYellow : color::kButton,
                           .text = card.locked ? color::kCrust : color::kYellow,
                           .hover = color::kSurface0},
                          [](BoardModel& bm) { bm.toggle_lock_selected(); }))
        .child(bar_button(board, cx, "float-card-color", "🎨 颜色",
                          {.background = colors ? color::kSurface1 : color::kButton,
                           .text = color::kMauve,
                           .hover = color::kSurface0},
                          [](BoardModel& bm) { bm.toggle_menu(canvas::BoardMenu::ColorRow); }))
        .child(bar_button(board, cx, "float-card-delete", "🗑️ 删除",
                          {.text = color::kRed, .hover = color::kSurface1},
                          [](BoardModel& bm) { bm.delete_selected(); }));
    ui::Div bar = bar_frame("canvas-floating-node-toolbar").child(std::move(row));
    if (colors) bar.child(color_row(board, cx, true));
    return bar;
}

ui::Div edge_bar(CanvasBoard& board, const canvas::CanvasEdge& edge, WindowCx& cx) {
    bool colors = board.model.menus().color_row_open;
    std::string id = edge.id;
    ui::Div row =
        main_row(color::kYellow)
            .child(bar_button(board, cx, "float-edge-disconnect", "✂️ 断线",
                              {.text = color::kRed, .hover = color::kSurface1},
                              [id](BoardModel& bm) { bm.remove_edge(id); }))
            .child(bar_button(board, cx, "float-edge-dashed",
                              edge.dashed ? "┈ 虚线 → 实线" : "─ 实线 / 虚线",
                              {.text = color::kBlue, .hover = color::kSurface0},
                              [](BoardModel& bm) { bm.toggle_selected_edge_dashed(); }))
            .child(bar_button(board, cx, "float-edge-routing",
                              edge.routing == "orthogonal" ? "折线 ┐" : "曲线 ∿",
                              {.text = color::kTeal, .hover = color::kSurface0},
                              [](BoardModel& bm) { bm.toggle_selected_edge_routing(); }))
            .child(bar_button(board, cx, "float-edge-color", "🎨 颜色",
                              {.background = colors ? color::kSurface1 : color::kButton,
                               .text = color::kMauve,
                               .hover = color::kSurface0},
                              [](BoardModel& bm) { bm.toggle_menu(canvas::BoardMenu::ColorRow); }))
            .child(bar_button(board, cx, "float-edge-label", "🏷️ 标签",
                              {.text = color::kYellow, .hover = color::kSurface0},
                              [id](BoardModel& bm) { bm.press_edge_label_button(id); }));
    ui::Div bar = bar_frame("canvas-floating-edge-toolbar").child(std::move(row));
    if (colors) bar.child(color_row(board, cx, false));
    return bar;
}

}  // namespace

std::optional<ui::Div> render_floating_selection_bar(CanvasBoard& board, WindowCx& cx) {
    canvas::FloatingBarTarget target = canvas::floating_bar_target(board.model);
    if (target.card) return node_bar(board, *target.card, cx);
    if (target.connector) return edge_bar(board, *target.connector, cx);
    return std::nullopt;
}

}  // namespace ombrix::app
