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

// Fixes the vertical padding and the corner radius, so that the card's small buttons line up; only
// colours, weight and side padding vary.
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

// One of the three arrow choices. `flex_1` shares the row's width between them, so the side
// padding is 0 and the text is centred instead. `mode` goes to the model unchanged: none for the
// one-way arrow, else "both" or "none". It acts on the selected edge, not on one named here.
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

// Hands back one of the two pointers it was given, so the texts must outlive the result; string
// literals do.
const char* connector_text(bool zh, const char* chinese, const char* english) {
    return zh ? chinese : english;
}

ui::Div caption(std::string text) {
    return chrome::label(std::move(text), color::kSubtext);
}

// Puts the caption at the left end of the row and the control at the right.
ui::Div spread_row(std::string text, ui::Div control) {
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .child(caption(std::move(text)))
        .child(std::move(control));
}

}  // namespace

// Falls back to the bare id when the board has no node with it, so an edge with a missing end
// still gets a readable title.
std::string connection_end_title(CanvasBoard& board, std::string_view id) {
    const canvas::CanvasNode* card = board.model.find_node(id);
    return card ? canvas::node_shown_title(*card) : std::string(id);
}

// `edge` must be the board's selected edge: the label, arrow, line, route and colour actions work
// on the selection, while this card shows what `edge` holds. The reference is read only during the
// call; handlers that run later carry copies.
ui::Div render_connector_panel(CanvasBoard& board, const canvas::CanvasEdge& edge, bool zh,
                               WindowCx& cx) {
    CanvasBoard* b = &board;
    // Captures by reference, so it may be used only inside this function. The handlers it returns
    // own their action and can outlive it.
    auto click = [&](chrome::BoardAction a) {
        return chrome::on_board_click(board, cx, std::move(a));
    };

    // Passing no text leaves the label to the model, which was given a reader for the input. The
    // quick labels below pass their text outright.
    ui::Div labels = ui::div().flex_row().flex_wrap().gap(ui::px(4)).child(small_button(
        "inspector-edge-apply-label", connector_text(zh, "✓ 应用", "✓ Apply"), color::kGreen,
        color::kCrust, std::nullopt,
        click([](BoardModel& m) { m.apply_selected_edge_label(std::nullopt); }), true));
    // The quick labels the floating bar's label button steps through, and
    // one that clears the label.
    struct Quick {
        // Used only to build the element id, so it does not change with the language.
        const char* id;
        const char* chinese;
        const char* english;
        bool clears;
    };
    for (Quick quick :
         {Quick{"related", "关联", "Related", false}, Quick{"depends", "依赖", "Depends on", false},
          Quick{"output", "输出", "Output", false}, Quick{"clear", "清除", "Clear", true}}) {
        // The shown text is also the label that gets applied: "Related" in English, "关联" in
        // Chinese. The label thus keeps the language of the moment it was clicked.
        std::string shown = connector_text(zh, quick.chinese, quick.english);
        // The clearing button applies an empty text rather than its own caption. An empty text is
        // not the same as none, which would stand for the input's content.
        std::string text = quick.clears ? std::string() : shown;
        labels.child(small_button(
            fmt::format("inspector-edge-preset-{}", quick.id), shown, color::kButton, color::kText,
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
                // Keys that type a character go on to the input, shifted ones included. A key held
                // with Control, Alt or the platform key is stopped below instead.
                if (!e.keystroke.key_char.empty() && !mods.control && !mods.platform && !mods.alt) {
                    return;
                }
                c.stop_propagation();
                if (e.keystroke.key == "escape") {
                    // Escape is passed to the model with the same flag that Enter uses in the
                    // input's Submitted handler, so the model can tell it from an Escape pressed
                    // on the board itself. The drain then carries out what the model asks for.
                    b->model.on_key_down({.key = "escape", .edge_label_editor_focused = true});
                    drain_canvas_board(w, &window, c);
                }
            }))
            .child(board.chrome.edge_label.entity);

    // Whatever is neither "both" nor "none" counts as one-way, so exactly one of the three arrow
    // buttons is lit for any value.
    bool forward = edge.arrow != "both" && edge.arrow != "none";
    // The default button is lit when the edge has no colour at all. With a colour text that
    // matches no preset, neither it nor a swatch is lit.
    ui::Div colors =
        ui::div().flex_row().flex_wrap().items_center().gap(ui::px(6)).child(small_button(
            "inspector-edge-color-default", connector_text(zh, "默认", "Default"),
            edge.color ? color::kButton : color::kSurface1, color::kText, std::nullopt,
            click([](BoardModel& m) { m.set_selected_edge_color(std::nullopt); }), false, 6));
    // Each swatch has a 2 px ring and only the ring's colour marks the chosen one, so selecting a
    // colour does not shift the row. An edge without a colour matches no code.
    for (const chrome::ColorPreset& p : chrome::kColorPresets) {
        colors.child(chrome::color_swatch(fmt::format("inspector-edge-color-{}", p.code), p.swatch,
                                          2,
                                          edge.color == p.code ? color::kRosewater : color::kCrust,
                                          click([code = std::string(p.code)](BoardModel& m) {
                                              m.set_selected_edge_color(code);
                                          })));
    }

    // Copied because the remove handler runs later, when `edge` may no longer exist. Removal names
    // its edge by this id, unlike the actions that go by the selection.
    std::string id = edge.id;
    // The line and route buttons show the present state, not what a click will do: a dashed edge
    // reads "Dashed", and a click flips it. A routing other than "orthogonal" reads as a curve.
    // The parts built above are moved in, so each can be placed only once.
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
        .child(chrome::label(connector_text(zh, "选中: 连线", "Selected: Connection"),
                             color::kYellow, true))
        .child(chrome::label(fmt::format("{} → {}", connection_end_title(board, edge.from_node),
                                         connection_end_title(board, edge.to_node)),
                             color::kText))
        .child(ui::div()
                   .flex_col()
                   .gap(ui::px(4))
                   .child(caption(connector_text(zh, "连线标签", "Label")))
                   .child(std::move(input_box))
                   .child(std::move(labels)))
        .child(ui::div()
                   .flex_col()
                   .gap(ui::px(4))
                   .child(caption(connector_text(zh, "箭头", "Arrows")))
                   .child(ui::div()
                              .flex_row()
                              .gap(ui::px(4))
                              .child(arrow_button(board, cx, "arrow-forward",
                                                  connector_text(zh, "单向 →", "One Way →"),
                                                  forward, std::nullopt))
                              .child(arrow_button(board, cx, "arrow-both",
                                                  connector_text(zh, "双向 ↔", "Both ↔"),
                                                  edge.arrow == "both", "both"))
                              .child(arrow_button(board, cx, "arrow-none",
                                                  connector_text(zh, "无 —", "None —"),
                                                  edge.arrow == "none", "none"))))
        .child(
            spread_row(connector_text(zh, "线型", "Line"),
                       small_button("inspector-edge-dashed-toggle",
                                    edge.dashed ? connector_text(zh, "虚线 - - -", "Dashed - - -")
                                                : connector_text(zh, "实线 ───", "Solid ───"),
                                    color::kButton, color::kBlue, color::kSurface0,
                                    click([](BoardModel& m) { m.toggle_selected_edge_dashed(); }))))
        .child(spread_row(
            connector_text(zh, "连线路径", "Route"),
            small_button("inspector-edge-routing-toggle",
                         edge.routing == "orthogonal" ? connector_text(zh, "折线 ┐", "Elbow ┐")
                                                      : connector_text(zh, "曲线 ∿", "Curve ∿"),
                         color::kButton, color::kTeal, color::kSurface0,
                         click([](BoardModel& m) { m.toggle_selected_edge_routing(); }))))
        .child(ui::div()
                   .flex_col()
                   .gap(ui::px(4))
                   .child(caption(fmt::format("{} ({})", connector_text(zh, "颜色", "Colour"),
                                              chrome::color_preset_name(edge.color, zh))))
                   .child(std::move(colors)))
        .child(chrome::chrome_button(
                   "inspector-edge-remove",
                   connector_text(zh, "✂️ 断开此连线", "✂️ Remove Connection"),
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
