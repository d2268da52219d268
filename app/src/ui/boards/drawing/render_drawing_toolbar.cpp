// The drawing board's toolbar: tools, colour swatches, widths and the
// action buttons. Every control reads the board for its look and calls one
// board operation.

#include <fmt/core.h>

#include <cmath>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/drawing/drawing_board_palette.hpp"
#include "ui/boards/drawing/render_drawing_board.hpp"

namespace ombrix::app {

namespace drawing_pal = drawing_board_palette;

namespace {

using drawing::DrawingBoard;
using drawing::DrawTool;

using BoardAction = void (*)(DrawingBoard&);

// A click that runs `action` on the board, then carries out what it asked.
template <typename F>
auto on_board_click(DrawingBoardView& view, WindowCx& cx, F action) {
    // The listener holds the view by raw pointer, so the view must outlive the toolbar's elements.
    // The action is moved into the listener, which lets it be a plain function or a lambda that
    // captures a tool, colour or width.
    DrawingBoardView* v = &view;
    return cx.listener([v, action = std::move(action)](AppWindow& w, const ui::ClickEvent&,
                                                       ui::Window& window, WindowCx& c) {
        // The order matters: actions such as request_svg_export only leave a request with the
        // board, and the drain after them carries it out.
        action(v->board);
        drain_drawing_board(w, &window, c);
    });
}

ui::Div divider() {
    // Without flex_shrink_0 a crowded row could squeeze the 1 px line away.
    return ui::div()
        .w(ui::px(1))
        .h(ui::px(20))
        .mx(ui::px(4))
        .flex_shrink_0()
        .bg(drawing_pal::rgb(drawing_pal::kButton));
}

// The defaults are the ordinary button, so `{}` is enough for most callers and the others name
// just what differs. Designated initialisers must follow the order of these fields.
struct ActionLook {
    drawing_pal::Rgb text = drawing_pal::kText;
    drawing_pal::Rgb background = drawing_pal::kButton;
    drawing_pal::Rgb hover = drawing_pal::kButtonHover;
};

// `action` is a plain function pointer, so the lambdas passed in cannot capture anything; all they
// need has to come from the board they are given.
ui::Div action_btn(DrawingBoardView& view, std::string id, std::string label, ActionLook look,
                   WindowCx& cx, BoardAction action) {
    return ui::div()
        .id(std::move(id))
        .flex_shrink_0()
        .py(ui::px(4))
        .px(ui::px(8))
        .rounded(ui::px(6))
        .bg(drawing_pal::rgb(look.background))
        .hover([hover = look.hover](ui::StyleBuilder& s) { s.bg(drawing_pal::rgb(hover)); })
        .text_size(ui::px(12))
        .text_color(drawing_pal::rgb(look.text))
        .whitespace_nowrap()
        .cursor(ui::CursorStyle::PointingHand)
        .on_click(on_board_click(view, cx, action))
        .child(std::move(label));
}

// The automatic left margin pushes the group to the right end of the toolbar. The group also wraps
// by itself, and its lines stay aligned to the right.
ui::Div action_group(DrawingBoardView& view, bool zh, WindowCx& cx) {
    const DrawingBoard& b = view.board;
    const bool light = b.light_background();
    // Returns an owned string because action_btn takes its label by value and moves it into the
    // element.
    auto tr = [zh](const char* chinese, const char* english) {
        return std::string(zh ? chinese : english);
    };
    // The looks are read from the board at build time. The zoom label is rounded, not cut off:
    // 0.667 shows as 67%, where a bare cast would give 66%. The grid and background buttons name
    // the present state, not the one a click leads to. Redo is only dimmed when its stack is
    // empty; a click still reaches the board.
    return ui::div()
        .id("draw-actions")
        .ml_auto()
        .flex_row()
        .flex_wrap()
        .justify_end()
        .items_center()
        .gap(ui::px(8))
        .child(action_btn(view, "draw-zoom-reset-btn",
                          fmt::format("{}%", static_cast<int>(std::lround(b.zoom() * 100.0f))), {},
                          cx, [](DrawingBoard& d) { d.reset_view(); }))
        // The undo label keeps the toolbar's own text colour.
        .child(action_btn(view, "draw-undo-btn", tr("↩️ 撤销", "↩️ Undo"), {}, cx,
                          [](DrawingBoard& d) { d.undo(); }))
        .child(
            action_btn(view, "draw-redo-btn", tr("↪️ 重做", "↪️ Redo"),
                       {.text = b.redo_stack().empty() ? drawing_pal::kMuted : drawing_pal::kText},
                       cx, [](DrawingBoard& d) { d.redo(); }))
        .child(action_btn(
            view, "draw-grid-btn",
            b.show_grid() ? tr("#️⃣ 网格", "#️⃣ Grid") : tr("⬜ 无网格", "⬜ No Grid"),
            {.background = b.show_grid() ? drawing_pal::kButtonHover : drawing_pal::kButton,
             .hover = drawing_pal::kButtonHoverStrong},
            cx, [](DrawingBoard& d) { d.toggle_grid(); }))
        .child(action_btn(view, "draw-bg-btn",
                          light ? tr("☀️ 浅底", "☀️ Light") : tr("🌙 深底", "🌙 Dark"),
                          {.text = light ? drawing_pal::kInk : drawing_pal::kText,
                           .background = light ? drawing_pal::kYellow : drawing_pal::kButton},
                          cx, [](DrawingBoard& d) { d.toggle_background(); }))
        .child(action_btn(view, "draw-copy-wikilink-btn", tr("📋 复制嵌入语法", "📋 Copy Embed"),
                          {.text = drawing_pal::kMauve}, cx,
                          [](DrawingBoard& d) { d.request_copy_embed(); }))
        .child(action_btn(view, "draw-to-canvas-btn",
                          tr("🧩 转为白板 (.canvas)", "🧩 To Canvas (.canvas)"),
                          {.text = drawing_pal::kBlue}, cx,
                          [](DrawingBoard& d) { d.request_canvas_conversion(); }))
        .child(action_btn(view, "draw-export-svg-btn", tr("📤 导出 SVG", "📤 Export SVG"),
                          {.text = drawing_pal::kGreen}, cx,
                          [](DrawingBoard& d) { d.request_svg_export(); }))
        .child(action_btn(view, "draw-clear-btn", tr("🗑️ 清空", "🗑️ Clear"),
                          {.text = drawing_pal::kRed}, cx, [](DrawingBoard& d) { d.clear_all(); }));
}

}  // namespace

drawing::Modifiers drawing_modifiers(const ui::Modifiers& m) {
    // The kit's `platform` modifier is the board's `command`; the other three keep their names.
    // Pointer and key input both convert through here, so a changed mapping affects both.
    return {.shift = m.shift, .control = m.control, .command = m.platform, .alt = m.alt};
}

ui::Div render_tool_btn(DrawingBoardView& view, DrawTool current, std::string_view label,
                        DrawTool tool, WindowCx& cx) {
    // Decides fill, text colour and weight together. The element's id comes from the tool's name,
    // not its label, so it stays the same when the language changes.
    const bool active = current == tool;
    return ui::div()
        .id(fmt::format("draw-tool-{}", drawing::draw_tool_name(tool)))
        .flex_shrink_0()
        .py(ui::px(4))
        .px(ui::px(8))
        .rounded(ui::px(6))
        .text_size(ui::px(12))
        .whitespace_nowrap()
        .cursor(ui::CursorStyle::PointingHand)
        .bg(drawing_pal::rgb(active ? drawing_pal::kBlue : drawing_pal::kButton))
        .text_color(drawing_pal::rgb(active ? drawing_pal::kInk : drawing_pal::kText))
        .font_weight(active ? 700 : 400)
        .on_click(on_board_click(view, cx, [tool](DrawingBoard& d) { d.set_tool(tool); }))
        .child(std::string(label));
}

ui::Div render_color_btn(DrawingBoardView& view, uint32_t current, uint32_t color, WindowCx& cx) {
    // The border is 2 px wide whether or not the colour is chosen and only changes colour, so
    // swatches keep their size when the choice moves. The match is exact: a pen colour that is not
    // among the swatches leaves them all without a ring. The id holds the colour in hex, as in
    // draw-color-0xf38ba8, so each swatch needs its own colour.
    return ui::div()
        .id(fmt::format("draw-color-{:#x}", color))
        .flex_shrink_0()
        .w(ui::px(18))
        .h(ui::px(18))
        .rounded_full()
        .bg(drawing_pal::rgb(color))
        .border_2()
        .border_color(
            drawing_pal::rgb(color == current ? drawing_pal::kWhite : drawing_pal::kButton))
        .cursor(ui::CursorStyle::PointingHand)
        .on_click(on_board_click(view, cx, [color](DrawingBoard& d) { d.set_pen_color(color); }));
}

ui::Div render_width_btn(DrawingBoardView& view, std::string_view key, std::string_view label,
                         float current, float width, WindowCx& cx) {
    // The widths offered are 2, 4 and 8, at least 2 apart, so at most one button lights up. A pen
    // width of 2.4 lights Thin; 2.5 or 3 lights none, because the comparison is strict.
    const bool active = std::abs(current - width) < 0.5f;
    return ui::div()
        .id(fmt::format("draw-width-{}", key))
        .flex_shrink_0()
        .py(ui::px(2))
        .px(ui::px(8))
        .rounded(ui::px(4))
        .text_size(ui::px(12))
        .whitespace_nowrap()
        .cursor(ui::CursorStyle::PointingHand)
        .bg(drawing_pal::rgb(active ? drawing_pal::kMauve : drawing_pal::kButton))
        .text_color(drawing_pal::rgb(active ? drawing_pal::kInk : drawing_pal::kText))
        .on_click(on_board_click(view, cx, [width](DrawingBoard& d) { d.set_stroke_width(width); }))
        .child(std::string(label));
}

ui::Div render_drawing_toolbar(DrawingBoardView& view, bool zh, WindowCx& cx) {
    // Read only while building: the buttons copy what they need and reach the board again through
    // the view when clicked.
    const DrawingBoard& b = view.board;
    // Holds both labels so the language is chosen per button at build time, and the table itself
    // can stay constexpr.
    struct Tool {
        const char* chinese;
        const char* english;
        DrawTool tool;
    };
    // The arrow comes before the line here, unlike the tools' own order.
    static constexpr Tool kTools[] = {
        {"🖱️ 选择", "🖱️ Select", DrawTool::Select},
        {"✏️ 画笔", "✏️ Pen", DrawTool::Pen},
        {"⬜ 矩形", "⬜ Rectangle", DrawTool::Rect},
        {"⭕ 圆形", "⭕ Circle", DrawTool::Circle},
        {"➡️ 箭头", "➡️ Arrow", DrawTool::Arrow},
        {"📏 直线", "📏 Line", DrawTool::Line},
        {"🔤 文字", "🔤 Text", DrawTool::Text},
        {"🧽 橡皮", "🧽 Eraser", DrawTool::Eraser},
    };
    // Plain 0xRRGGBB without alpha, the same form as pen_color(), since render_color_btn compares
    // the two directly.
    static constexpr uint32_t kSwatches[] = {0xf38ba8, 0x89b4fa, 0xa6e3a1,
                                             0xf9e2af, 0xcba6f7, 0xcdd6f4};
    // The Chinese label serves as the key in both languages, so a button keeps its id when the
    // language changes. The three keys must differ from each other.
    struct Width {
        const char* chinese;  // also the button's id
        const char* english;
        float width;
    };
    static constexpr Width kWidths[] = {
        {"细", "Thin", 2.0f}, {"中", "Medium", 4.0f}, {"粗", "Thick", 8.0f}};

    // One row 44 px high where the board is wide enough; on a narrower
    // board the controls wrap onto further rows rather than leave the
    // screen.
    ui::Div bar = ui::div()
                      .id("draw-toolbar")
                      .w_full()
                      .min_h(ui::px(44))
                      .flex_shrink_0()
                      .px(ui::px(16))
                      .py(ui::px(6))
                      .bg(drawing_pal::rgb(drawing_pal::kBar))
                      .border_b_1()
                      .border_color(drawing_pal::rgb(drawing_pal::kButton))
                      .flex_row()
                      .flex_wrap()
                      .items_center()
                      .gap(ui::px(8));
    // Each tool appears once in the table, so no more than one button is highlighted.
    for (const Tool& t : kTools) {
        bar.child(render_tool_btn(view, b.tool(), zh ? t.chinese : t.english, t.tool, cx));
    }
    bar.child(divider());
    // The pen's colour is passed to every swatch, and each decides for itself whether it is the
    // chosen one.
    for (uint32_t c : kSwatches) bar.child(render_color_btn(view, b.pen_color(), c, cx));
    bar.child(divider());
    for (const Width& wd : kWidths) {
        // The key stays Chinese while the visible label follows `zh`.
        bar.child(render_width_btn(view, wd.chinese, zh ? wd.chinese : wd.english, b.stroke_width(),
                                   wd.width, cx));
    }
    // Must stay the last child: its automatic left margin takes up the free space after the width
    // buttons.
    return bar.child(action_group(view, zh, cx));
}

}  // namespace ombrix::app
