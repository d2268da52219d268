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

// Both texts come in as string literals, so the returned pointer needs no owner. One caller uses
// the result as a format string, so there the Chinese and the English text must hold the same
// placeholders.
const char* floating_text(bool zh, const char* chinese, const char* english) {
    return zh ? chinese : english;
}

// Compares the stored shape string with the known names. An unset optional equals none of them, so
// a card without a shape, like one with an unknown shape, falls through to the last line and reads
// as "Card". A new shape needs its own line here or it will show that label too.
const char* shape_label(const std::optional<std::string>& shape, bool zh) {
    if (shape == "terminator") return floating_text(zh, "起止椭圆", "Start / End");
    if (shape == "diamond") return floating_text(zh, "判断菱形", "Decision");
    if (shape == "parallelogram") return floating_text(zh, "输入输出", "Input / Output");
    if (shape == "subroutine") return floating_text(zh, "子流程", "Subprocess");
    if (shape == "plain_text") return floating_text(zh, "纯文字", "Plain Text");
    return floating_text(zh, "矩形卡片", "Card");
}

// An unset or unknown size reads as "M". The letters are the same in both languages, hence no `zh`
// parameter.
const char* size_label(const std::optional<std::string>& size) {
    if (size == "sm") return "S";
    if (size == "lg") return "L";
    if (size == "xl") return "XL";
    return "M";
}

// Only centre and right are tested for, so an unset alignment is shown as left.
const char* align_label(const std::optional<std::string>& align, bool zh) {
    if (align == "center") return floating_text(zh, "中", "Centre");
    if (align == "right") return floating_text(zh, "右", "Right");
    return floating_text(zh, "左", "Left");
}

// Unset and unknown fonts are both shown as the sans label.
const char* font_label(const std::optional<std::string>& font, bool zh) {
    if (font == "mono") return floating_text(zh, "等宽", "Mono");
    if (font == "serif") return floating_text(zh, "衬线", "Serif");
    return floating_text(zh, "无衬", "Sans");
}

// Horizontal padding is fixed here, after the caller's look has been copied in, so a `padding_x`
// set by a caller has no effect. The other fields of the look pass through unchanged. The action
// takes a BoardModel and is turned into a click handler for this board by on_board_click.
ui::Div bar_button(CanvasBoard& board, WindowCx& cx, std::string id, std::string text,
                   chrome::ButtonLook look, chrome::BoardAction action) {
    look.padding_x = 8;
    return chrome::chrome_button(std::move(id), std::move(text), look,
                                 chrome::on_board_click(board, cx, std::move(action)));
}

// One row of the bar: its height, frame and border; each row adds its shadow.
ui::Div bar_row(float height, uint32_t border) {
    // No width is set, so a row is as wide as its buttons. The main row and the colour row both
    // start from here, and a change to padding or corners alters both.
    return ui::div()
        .h(ui::px(height))
        .flex_row()
        .items_center()
        .gap(ui::px(6))
        .py(ui::px(6))
        .px(ui::px(10))
        .rounded(ui::px(8))
        .bg(ui::rgb(color::kMantle))
        .border_1()
        .border_color(ui::rgb(border));
}

// Serves both bars: `nodes` decides whether a picked colour goes to the selected cards or to the
// selected connector. The element ids are the same in either case, which works because only one of
// the two bars is rendered at a time.
ui::Div color_row(CanvasBoard& board, WindowCx& cx, bool nodes, bool zh) {
    // Works in two steps: calling `set` with a code fixes the colour, and the function it returns
    // is the action that runs on a click. Both captures are copies, since the click comes after
    // this function has returned.
    auto set = [nodes](std::optional<std::string> code) {
        return [nodes, code](BoardModel& m) {
            if (nodes) {
                m.set_selected_node_color(code);
            } else {
                m.set_selected_edge_color(code);
            }
        };
    };
    // The default button passes std::nullopt instead of a preset code, so the model is told to use
    // no explicit colour.
    ui::Div row = bar_row(canvas::kFloatingColorRowHeight, color::kSurface1)
                      .id("canvas-floating-color-row")
                      .shadow_md()
                      .child(chrome::chrome_button(
                          "float-color-default", floating_text(zh, "默认", "Default"),
                          {.background = color::kSurface0,
                           .hover = color::kSurface1,
                           .padding_x = 6,
                           .padding_y = 2,
                           .radius = 4},
                          chrome::on_board_click(board, cx, set(std::nullopt))));
    // The code of a preset is both the tail of its element id and the value sent to the model, so
    // two presets must not share one. It is copied into a std::string that the action owns.
    for (const chrome::ColorPreset& p : chrome::kColorPresets) {
        row.child(
            chrome::color_swatch(fmt::format("float-swatch-{}", p.code), p.swatch, 1, color::kCrust,
                                 chrome::on_board_click(board, cx, set(std::string(p.code)))));
    }
    return row;
}

// The frame is pinned by its top and right edges, and items_end lines its rows up on the right.
// Opening the colour row therefore makes the bar grow downwards, and rows of different widths stay
// flush with the right edge.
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
    return bar_row(canvas::kFloatingBarRowHeight, border).shadow_lg();
}

// The card passed in only supplies the labels and highlights. The buttons act on whatever the
// model holds as selected when the click arrives, so with several cards selected the labels
// describe this one card while the action goes to the selection.
ui::Div node_bar(CanvasBoard& board, const canvas::CanvasNode& card, bool zh, WindowCx& cx) {
    const BoardModel& m = board.model;
    // The bar is being drawn for a card, so an empty id list still counts as one: 0 and 1 both
    // give 1 and the single-card layout, while 3 stays 3.
    std::size_t count = std::max<std::size_t>(1, m.selected_node_ids().size());
    ui::Div row = main_row(color::kSurface1);
    // Both labels of this button run the same action. The card's type changes only the wording
    // here, and the model decides between opening and editing.
    if (count < 2) {
        row.child(bar_button(board, cx, "float-card-edit",
                             card.type == "file"
                                 ? floating_text(zh, "↗ 打开", "↗ Open")
                                 : floating_text(zh, "✏️ 编辑", "✏️ Edit"),
                             {.text = color::kBlue, .hover = color::kSurface0},
                             [](BoardModel& bm) { bm.open_or_edit_primary(); }));
    } else {
        // With several cards selected this plain text takes the place of the edit button, for
        // example "3 selected". The format string is chosen by language at run time, so it needs
        // fmt::runtime and is not checked at compile time; each translation must keep exactly one
        // placeholder for the count.
        row.child(ui::div()
                      .py(ui::px(4))
                      .px(ui::px(8))
                      .rounded(ui::px(6))
                      .bg(ui::rgb(color::kSurface0))
                      .text_size(ui::px(12))
                      .text_color(ui::rgb(color::kBlue))
                      .font_weight(600)
                      .whitespace_nowrap()
                      .child(fmt::format(
                          fmt::runtime(floating_text(zh, "已选 {} 项", "{} selected")), count)));
    }
    // The four style buttons appear only for a single text card, because their action changes the
    // primary card alone and their labels show the values of that card.
    if (count < 2 && card.type == "text") {
        using Style = BoardModel::TextStyle;
        // Builds the action for one style. The style is captured by value, so the action does not
        // depend on this scope.
        auto cycle = [](Style s) {
            return [s](BoardModel& bm) { bm.cycle_primary_text_style(s); };
        };
        row.child(bar_button(board, cx, "float-card-shape",
                             fmt::format("◇ {}", shape_label(card.shape, zh)),
                             {.text = color::kTeal, .hover = color::kSurface0},
                             cycle(Style::Shape)))
            .child(bar_button(
                board, cx, "float-text-size", fmt::format("Aa {}", size_label(card.font_size)),
                {.text = color::kYellow, .hover = color::kSurface0}, cycle(Style::Size)))
            .child(bar_button(board, cx, "float-text-align",
                              fmt::format("≡ {}", align_label(card.text_align, zh)),
                              {.text = color::kMauve, .hover = color::kSurface0},
                              cycle(Style::Align)))
            .child(bar_button(board, cx, "float-text-font",
                              fmt::format("{} {}", floating_text(zh, "字", "Font"),
                                          font_label(card.font_family, zh)),
                              {.text = color::kGreen, .hover = color::kSurface0},
                              cycle(Style::Font)));
    }
    // Read once and used twice, so the highlighted colour button and the row below it cannot
    // disagree within one render.
    bool colors = m.menus().color_row_open;
    // These four buttons are added whatever the number of selected cards. A locked card swaps the
    // lock button to dark text on yellow and offers to unlock.
    row.child(bar_button(board, cx, "float-card-dup", floating_text(zh, "📋 复制", "📋 Duplicate"),
                         {.text = color::kText, .hover = color::kSurface0},
                         [](BoardModel& bm) { bm.duplicate_selected(); }))
        .child(bar_button(board, cx, "float-card-lock",
                          card.locked ? floating_text(zh, "🔓 解锁", "🔓 Unlock")
                                      : floating_text(zh, "🔒 锁定", "🔒 Lock"),
                          {.background = card.locked ? color::kYellow : color::kButton,
                           .text = card.locked ? color::kCrust : color::kYellow,
                           .hover = color::kSurface0},
                          [](BoardModel& bm) { bm.toggle_lock_selected(); }))
        .child(bar_button(board, cx, "float-card-color", floating_text(zh, "🎨 颜色", "🎨 Colour"),
                          {.background = colors ? color::kSurface1 : color::kButton,
                           .text = color::kMauve,
                           .hover = color::kSurface0},
                          [](BoardModel& bm) { bm.toggle_menu(canvas::BoardMenu::ColorRow); }))
        .child(bar_button(board, cx, "float-card-delete",
                          floating_text(zh, "🗑️ 删除", "🗑️ Delete"),
                          {.text = color::kRed, .hover = color::kSurface1},
                          [](BoardModel& bm) { bm.delete_selected(); }));
    ui::Div bar = bar_frame("canvas-floating-node-toolbar").child(std::move(row));
    if (colors) bar.child(color_row(board, cx, true, zh));
    return bar;
}

ui::Div edge_bar(CanvasBoard& board, const canvas::CanvasEdge& edge, bool zh, WindowCx& cx) {
    bool colors = board.model.menus().color_row_open;
    // The edge is only borrowed for this call, while the click handlers run later. They hold a
    // copy of the id, which stays valid even if the edge has gone by then.
    std::string id = edge.id;
    // Disconnect and label name the edge by its id, while dashed, routing and colour act on the
    // model's current selection. Any routing other than "orthogonal" is labelled as a curve.
    ui::Div row =
        main_row(color::kYellow)
            .child(bar_button(board, cx, "float-edge-disconnect",
                              floating_text(zh, "✂️ 断线", "✂️ Disconnect"),
                              {.text = color::kRed, .hover = color::kSurface1},
                              [id](BoardModel& bm) { bm.remove_edge(id); }))
            .child(bar_button(board, cx, "float-edge-dashed",
                              edge.dashed ? floating_text(zh, "┈ 虚线 → 实线", "┈ Dashed → Solid")
                                          : floating_text(zh, "─ 实线 / 虚线", "─ Solid / Dashed"),
                              {.text = color::kBlue, .hover = color::kSurface0},
                              [](BoardModel& bm) { bm.toggle_selected_edge_dashed(); }))
            .child(bar_button(board, cx, "float-edge-routing",
                              edge.routing == "orthogonal" ? floating_text(zh, "折线 ┐", "Elbow ┐")
                                                           : floating_text(zh, "曲线 ∿", "Curve ∿"),
                              {.text = color::kTeal, .hover = color::kSurface0},
                              [](BoardModel& bm) { bm.toggle_selected_edge_routing(); }))
            .child(bar_button(board, cx, "float-edge-color",
                              floating_text(zh, "🎨 颜色", "🎨 Colour"),
                              {.background = colors ? color::kSurface1 : color::kButton,
                               .text = color::kMauve,
                               .hover = color::kSurface0},
                              [](BoardModel& bm) { bm.toggle_menu(canvas::BoardMenu::ColorRow); }))
            .child(bar_button(board, cx, "float-edge-label",
                              floating_text(zh, "🏷️ 标签", "🏷️ Label"),
                              {.text = color::kYellow, .hover = color::kSurface0},
                              [id, zh](BoardModel& bm) { bm.press_edge_label_button(id, zh); }));
    ui::Div bar = bar_frame("canvas-floating-edge-toolbar").child(std::move(row));
    // Passing false sends the picked colour to the connector. The open flag is the same one the
    // card bar uses, so the row can stay open when the selection moves from a card to a connector.
    if (colors) bar.child(color_row(board, cx, false, zh));
    return bar;
}

}  // namespace

std::optional<ui::Div> render_floating_selection_bar(CanvasBoard& board, bool zh, WindowCx& cx) {
    // The card is tested first, so it wins if a target ever carries both, and at most one bar is
    // returned.
    canvas::FloatingBarTarget target = canvas::floating_bar_target(board.model);
    if (target.card) return node_bar(board, *target.card, zh, cx);
    if (target.connector) return edge_bar(board, *target.connector, zh, cx);
    return std::nullopt;
}

}  // namespace ombrix::app
