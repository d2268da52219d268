// The drawing board's frame: the toolbar, the notice line, and the surface
// with its pointer input, painted layer, text labels and editor bar.
//
// Sections: helpers · text labels · editor bar · the board.

#include "ui/boards/drawing/render_drawing_board.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <memory>

#include "i18n/pick_text.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/key_release.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/edit_menu_keys.hpp"
#include "ui/boards/drawing/drawing_board_palette.hpp"
#include "ui/boards/drawing/paint_drawing_layer.hpp"
#include "ui/boards/render_board_notice.hpp"

namespace ombrix::app {

namespace drawing_pal = drawing_board_palette;

namespace {

using drawing::DrawingBoard;
using drawing::DrawShape;
using drawing::DrawTool;

// ---- helpers ----

drawing::PointerInput pointer(ui::Point p, ui::MouseButton button, const ui::Modifiers& m) {
    // A button other than middle is passed on as Left, so handlers that use this are bound to the
    // left and middle buttons alone. The position goes through unchanged, not reduced by the
    // surface's origin; the board gets that origin separately through set_surface_bounds.
    return {.position = {p.x, p.y},
            .button = button == ui::MouseButton::Middle ? drawing::PointerButton::Middle
                                                        : drawing::PointerButton::Left,
            .modifiers = drawing_modifiers(m)};
}

drawing::KeyInput key_input(const ui::Keystroke& k) {
    // Presses, releases and the edit menu's keystrokes all take this form, so the board sees the
    // same modifiers whichever way a key reaches it.
    return {.key = k.key, .key_char = k.key_char, .modifiers = drawing_modifiers(k.modifiers)};
}

// The closed hand wins over the tool's own cursor: with Select active and space held it shows the
// hand, not the arrow. The result is fixed when the frame is built, so a change shows with the
// next one.
ui::CursorStyle surface_cursor(const DrawingBoard& b) {
    if (b.space_held() || b.panning()) return ui::CursorStyle::ClosedHand;
    // The eraser shares the drawing tools' crosshair: the kit offers no
    // context-menu cursor.
    return b.tool() == DrawTool::Select ? ui::CursorStyle::Arrow : ui::CursorStyle::Crosshair;
}

// Has the plain handler signature so its address can be bound directly. Stopping the event keeps
// the surface's own press handler from running for it.
void stop(const ui::MouseDownEvent&, ui::Window&, ui::App& app) {
    app.stop_propagation();
}

// ---- text labels ----

// What a text shape without text shows, in Chinese when `zh`.
std::string_view untitled_label(bool zh) {
    // More than decoration: its length feeds the visibility estimate in add_text_labels, and
    // text_label hands it to begin_text_edit when a shape without text is clicked.
    return zh ? "文字标注" : "Text label";
}

// The label the text tool gives a new shape, in Chinese when `zh`.
std::string_view new_label(bool zh) {
    // Handed to the board before each press, since the press itself may be what creates the text
    // shape.
    return zh ? drawing::kNewTextLabel : "New text label";
}

// Whether a label placed at (left, top) of the surface can show on it; its
// width is estimated generously from the label's length.
bool label_may_show(float left, float top, float font, size_t chars,
                    const std::optional<drawing::SurfaceBounds>& surface) {
    // Without known bounds nothing can be ruled out, so the label counts as visible.
    if (!surface) return true;
    // Ten characters at 16 px give 10 × 16 × 1.2 + 40 = 232 px, and the height comes to 16 × 1.6 +
    // 16 = 41.6 px. The constants more than cover the padding and border text_label adds; guessing
    // too wide costs a spare element, guessing too narrow would make a label vanish at the edge.
    float width = static_cast<float>(chars) * font * 1.2f + 40.0f;
    float height = font * 1.6f + 16.0f;
    // Both the label and the surface are measured from the surface's top left corner, so its
    // origin plays no part. Touching an edge counts as visible: the 232 px label above is kept at
    // left = -232 and dropped at -233.
    return left <= surface->size.x && top <= surface->size.y && left + width >= 0 &&
           top + height >= 0;
}

// Whether a press on a text label goes on to the surface: for the tools
// that act on existing shapes.
bool reaches_surface(DrawTool tool) {
    // Under the other tools text_label stops the press, so the surface's on_down never sees it.
    return tool == DrawTool::Select || tool == DrawTool::Eraser;
}

// Builds one label as an element over the painted layer. The shape must have at least one point,
// which add_text_labels checks, and `index` must be its place in the document's shape list,
// because the click handler passes it back to the board.
ui::Div text_label(DrawingBoardView& view, size_t index, const DrawShape& shape, bool zh,
                   WindowCx& cx) {
    const DrawingBoard& b = view.board;
    // The same floor as in the painted layer's mapper, so labels and painted shapes stay aligned
    // at very small zooms.
    const float z = std::max(b.zoom(), 0.1f);
    const bool selected = b.selected() == index;
    std::string label = shape.text ? *shape.text : std::string(untitled_label(zh));
    // The handlers and the canvas callback keep this raw pointer, so the view has to outlive the
    // elements built here.
    DrawingBoardView* v = &view;
    // The alphas let the drawing show through: 0xcc is 80% opaque for the selected label, 0xaa
    // about 67% for the others.
    const uint32_t fill = selected ? drawing_pal::argb(drawing_pal::kButton, 0xcc)
                                   : drawing_pal::argb(drawing_pal::kBar, 0xaa);
    const uint32_t edge = selected ? drawing_pal::argb(drawing_pal::kBlue, 0xff)
                                   : drawing_pal::argb(drawing_pal::kButtonHover, 0x88);
    // Position is pan plus point times zoom: pan 10, point 100 and zoom 0.5 put the left edge at
    // 60 px. The text size follows the zoom only down to 11 px, reached near zoom 0.69, so below
    // that labels move closer together without getting smaller.
    return ui::div()
        .id(fmt::format("draw-text-shape-{}", index))
        .absolute()
        .left(ui::px(b.pan().x + shape.points[0].x * z))
        .top(ui::px(b.pan().y + shape.points[0].y * z))
        // The box, its 1 px border included, is painted from a kept
        // picture; the padding makes room for the border.
        .py(ui::px(4 + kLabelBoxBorder))
        .px(ui::px(8 + kLabelBoxBorder))
        .whitespace_nowrap()
        .cursor(ui::CursorStyle::PointingHand)
        .font_weight(700)
        .text_size(ui::px(std::max(16.0f * z, 11.0f)))
        .text_color(drawing_pal::rgb(shape.color))
        // With a drawing tool a press on a label is meant for the label: it
        // neither starts a shape under it nor places another label on it.
        // The select tool still picks and moves it, the eraser erases it.
        .on_mouse_down(ui::MouseButton::Left,
                       [label_only = !reaches_surface(b.tool())](const ui::MouseDownEvent&,
                                                                 ui::Window&, ui::App& app) {
                           // The flag was worked out when the frame was built, while the click
                           // handler below asks the board for its tool at the time of the click.
                           if (label_only) app.stop_propagation();
                       })
        .on_click(cx.listener([v, index, label](AppWindow& w, const ui::ClickEvent&,
                                                ui::Window& window, WindowCx& c) {
            // `index` was captured before the press, so after an erase it could name another
            // shape, and editing would open on the wrong one.
            if (v->board.tool() == DrawTool::Eraser) return;  // the label is gone
            // Passes the text as shown, so a shape without text starts its edit from the untitled
            // label.
            v->board.begin_text_edit(index, label);
            drain_drawing_board(w, &window, c);
        }))
        .child(ui::canvas([v, fill, edge](ui::Bounds bounds, ui::Window& window) {
                   // Runs at paint time, when layout has settled the label's size. The canvas is
                   // added before the text and fills the whole label, so the box lies behind the
                   // words.
                   v->label_boxes.paint(window, bounds, fill, edge);
               })
                   .absolute()
                   .inset_0())
        .child(label);
}

void add_text_labels(ui::Div& surface, DrawingBoardView& view, bool zh, WindowCx& cx) {
    const DrawingBoard& b = view.board;
    const float z = std::max(b.zoom(), 0.1f);
    // Has to match the text size set in text_label, floor included, or the visibility estimate
    // would be made for a different size.
    const float font = std::max(16.0f * z, 11.0f);
    // A reference into the board's document, so nothing in this loop may change the board.
    const auto& shapes = b.document().shapes;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const DrawShape& shape = shapes[i];
        // The empty check also guards the points[0] reads below and in text_label.
        if (shape.tool != DrawTool::Text || shape.points.empty()) continue;
        // Counts characters, not bytes: 文字标注 is 4 characters but 12 bytes in UTF-8, and counting
        // bytes would triple the estimated width.
        size_t chars = core::char_count(shape.text ? *shape.text : untitled_label(zh));
        if (!label_may_show(b.pan().x + shape.points[0].x * z, b.pan().y + shape.points[0].y * z,
                            font, chars, b.surface_bounds())) {
            // Skipped labels cost no layout or painting this frame. The test is repeated on every
            // build, so panning brings them back.
            continue;
        }
        // Passes the index in the full shape list, not a count of labels, so it stays right when
        // other shapes lie between them.
        surface.child(text_label(view, i, shape, zh, cx));
    }
}

// ---- editor bar ----

ui::Div preset_chip(DrawingBoardView& view, std::string_view preset, size_t index, WindowCx& cx) {
    // The view is held by raw pointer, but the preset's text is copied into the handler, so the
    // chip does not depend on the caller's string.
    DrawingBoardView* v = &view;
    return ui::div()
        .id(fmt::format("draw-preset-{}", index))
        .py(ui::px(2))
        .px(ui::px(6))
        .rounded(ui::px(4))
        .bg(drawing_pal::rgb(drawing_pal::kButton))
        .hover([](ui::StyleBuilder& s) { s.bg(drawing_pal::rgb(drawing_pal::kButtonHover)); })
        .text_size(ui::px(12))
        .text_color(drawing_pal::rgb(drawing_pal::kSubtext))
        .whitespace_nowrap()
        .cursor(ui::CursorStyle::PointingHand)
        .on_click(cx.listener([v, text = std::string(preset)](AppWindow& w, const ui::ClickEvent&,
                                                              ui::Window& window, WindowCx& c) {
            v->board.apply_text_preset(text);
            drain_drawing_board(w, &window, c);
        }))
        .child(std::string(preset));
}

ui::Div editor_bar(DrawingBoardView& view, bool zh, WindowCx& cx) {
    // Both lists must have the same number of entries: `presets` binds to one array type, and with
    // different lengths they would decay to pointers and std::size would no longer compile.
    static constexpr std::string_view kChinesePresets[] = {"API 网关", "核心微服务", "MySQL 存储",
                                                           "TODO 待办", "🚨 风险预警"};
    static constexpr std::string_view kEnglishPresets[] = {"API Gateway", "Core Service",
                                                           "MySQL Store", "TODO", "🚨 Risk Alert"};
    const auto& presets = zh ? kChinesePresets : kEnglishPresets;
    const std::string& buffer = view.board.text_buffer();
    ui::Div chips = ui::div().flex_row().flex_wrap().items_center().gap(ui::px(4));
    for (size_t i = 0; i < std::size(presets); ++i) {
        chips.child(preset_chip(view, presets[i], i, cx));
    }
    DrawingBoardView* v = &view;
    // On a narrow surface the bar wraps instead of running off its edge.
    const auto& surface = view.board.surface_bounds();
    // 212 is the bar's 200 px left offset plus a 12 px margin on the right. A surface 800 px wide
    // leaves 588 px; below 452 px the 240 px floor takes over. Before the bounds are known the
    // limit is too large to matter.
    float room = surface ? std::max(surface->size.x - 212.0f, 240.0f) : 100000.0f;
    return ui::div()
        .id("draw-text-editor-bar")
        .absolute()
        .top(ui::px(12))
        .left(ui::px(200))
        .max_w(ui::px(room))
        .flex_wrap()
        .py(ui::px(8))
        .px(ui::px(12))
        .rounded(ui::px(6))
        .bg(drawing_pal::rgb(drawing_pal::kBar))
        .border_1()
        .border_color(drawing_pal::rgb(drawing_pal::kBlue))
        .flex_row()
        .items_center()
        .gap(ui::px(8))
        // A floating panel: presses on it never reach the surface beneath.
        .on_mouse_down(ui::MouseButton::Left, &stop)
        .child(ui::div()
                   .text_size(ui::px(12))
                   .font_weight(700)
                   .text_color(drawing_pal::rgb(drawing_pal::kBlue))
                   .whitespace_nowrap()
                   .child(zh ? "🔤 标注内容:" : "🔤 Label text:"))
        .child(ui::div()
                   .id("draw-text-editor-text")
                   .py(ui::px(4))
                   .px(ui::px(8))
                   .rounded(ui::px(4))
                   .bg(drawing_pal::rgb(drawing_pal::kDarkBackground))
                   .text_size(ui::px(12))
                   .text_color(drawing_pal::rgb(drawing_pal::kText))
                   .whitespace_nowrap()
                   .child(buffer.empty() ? std::string(zh ? "无文字" : "No text") : buffer))
        .child(std::move(chips))
        .child(ui::div()
                   .id("draw-text-done-btn")
                   .py(ui::px(4))
                   .px(ui::px(8))
                   .rounded(ui::px(4))
                   .bg(drawing_pal::rgb(drawing_pal::kGreen))
                   .hover([](ui::StyleBuilder& s) { s.bg(drawing_pal::rgb(drawing_pal::kTeal)); })
                   .text_size(ui::px(12))
                   .font_weight(700)
                   .text_color(drawing_pal::rgb(drawing_pal::kInk))
                   .whitespace_nowrap()
                   .cursor(ui::CursorStyle::PointingHand)
                   .on_click(cx.listener(
                       [v](AppWindow& w, const ui::ClickEvent&, ui::Window& window, WindowCx& c) {
                           // Nothing is removed here directly: the bar is built only while
                           // editing_text() holds, so it is left out of the next frame built after
                           // the edit has ended.
                           v->board.finish_text_edit();
                           drain_drawing_board(w, &window, c);
                       }))
                   .child(zh ? "完成" : "Done"));
}

}  // namespace

// ---- the board ----

ui::Div render_drawing_board(AppWindow& w, DrawingBoardView& view, WindowCx& cx) {
    // Every input handler below follows the same two steps: pass the event to the board, then call
    // drain_drawing_board so that what the board asked for is carried out in the same event.
    DrawingBoard& b = view.board;
    DrawingBoardView* v = &view;
    // Kept in a variable because the left and the middle button both bind it; pointer() tells the
    // board which one it was.
    auto on_down = [v](AppWindow& win, const ui::MouseDownEvent& e, ui::Window& window,
                       WindowCx& c) {
        // Must come before on_mouse_down, which may create a text shape with this label. The
        // locale is read at each press, so a language change applies to the next label.
        v->board.set_new_text_label(
            std::string(new_label(prefers_chinese(win.appearance->locale))));
        v->board.on_mouse_down(pointer(e.position, e.button, e.modifiers));
        drain_drawing_board(win, &window, c);
    };
    // Shared by releases on the surface and left releases outside it.
    auto on_up = [v](AppWindow& win, const ui::MouseUpEvent& e, ui::Window& window, WindowCx& c) {
        v->board.on_mouse_up(pointer(e.position, e.button, e.modifiers));
        drain_drawing_board(win, &window, c);
    };
    // Being `relative`, the surface is the frame of reference for its absolute children: the
    // painted layer, the labels and the editor bar. Hidden overflow cuts off labels that hang over
    // its edge, which label_may_show lets through.
    ui::Div surface =
        ui::div()
            .id("drawing-board-surface")
            .relative()
            .flex_1()
            .w_full()
            .min_h(ui::px(0))
            .overflow_hidden()
            .cursor(surface_cursor(b))
            .on_mouse_down(ui::MouseButton::Left, cx.listener(on_down))
            .on_mouse_down(ui::MouseButton::Middle, cx.listener(on_down))
            .on_mouse_move(cx.listener(
                [v](AppWindow& win, const ui::MouseMoveEvent& e, ui::Window& window, WindowCx& c) {
                    // Left is only a filler here: it is passed for every move, also while the
                    // middle button is down, so the board cannot learn the held button from a
                    // move.
                    v->board.on_mouse_move(pointer(e.position, ui::MouseButton::Left, e.modifiers));
                    drain_drawing_board(win, &window, c);
                }))
            .on_mouse_up(ui::MouseButton::Left, cx.listener(on_up))
            .on_mouse_up(ui::MouseButton::Middle, cx.listener(on_up))
            // A release outside the surface ends the stroke or drag as well.
            .on_mouse_up_out(ui::MouseButton::Left, cx.listener(on_up))
            .on_scroll_wheel(cx.listener([v](AppWindow& win, const ui::ScrollWheelEvent& e,
                                             ui::Window& window, WindowCx& c) {
                // The kit's amounts grow towards the user; the board's grow
                // away from them (a wheel turned away zooms in).
                v->board.on_scroll_wheel(
                    {.position = {e.position.x, e.position.y},
                     .amount = -e.delta.value.y,
                     .in_lines = e.delta.unit == ui::ScrollDelta::Unit::Lines});
                // Keeps the same wheel turn from also scrolling something that encloses the board.
                c.stop_propagation();
                drain_drawing_board(win, &window, c);
            }));

    // The bounds are known only at paint time, so they are stored here, before the layer is
    // painted. The labels and the editor bar are built earlier in the frame and therefore work
    // with the bounds of the previous paint; after a resize they catch up one build later.
    surface.child(ui::canvas([v](ui::Bounds bounds, ui::Window& window) {
                      v->board.set_surface_bounds(
                          {.origin = {bounds.origin.x, bounds.origin.y},
                           .size = {bounds.size.width, bounds.size.height}});
                      paint_drawing_layer(window, bounds, v->board, v->grid, v->shape_layer);
                  })
                      .absolute()
                      .inset_0());
    const bool zh = prefers_chinese(w.appearance->locale);
    // Added after the canvas so the labels lie over the painted shapes; the editor bar follows
    // last, over both.
    add_text_labels(surface, view, zh, cx);
    if (b.editing_text()) surface.child(editor_bar(view, zh, cx));

    ui::Div root =
        ui::div()
            .id("drawing-board")
            .size_full()
            .flex_col()
            .bg(drawing_pal::rgb(b.light_background() ? drawing_pal::kLightBackground
                                                      : drawing_pal::kDarkBackground))
            .track_focus(w.boards->drawing_board.focus)
            .on_key_down(cx.listener(
                [v](AppWindow& win, const ui::KeyDownEvent& e, ui::Window& window, WindowCx& c) {
                    // Only keys the board reports as used are stopped; the rest travel on to
                    // handlers further out.
                    if (v->board.on_key_down(key_input(e.keystroke))) c.stop_propagation();
                    drain_drawing_board(win, &window, c);
                }))
            .on_action<ui::KeyReleased>(cx.listener(
                [v](AppWindow& win, const ui::KeyReleased& e, ui::Window& window, WindowCx& c) {
                    // Releases matter because the board tracks held keys, such as the space bar
                    // that surface_cursor asks about.
                    v->board.on_key_up(key_input(e.keystroke));
                    drain_drawing_board(win, &window, c);
                }))
            .child(render_drawing_toolbar(view, prefers_chinese(w.appearance->locale), cx));
    // Edit menu commands arrive as keystrokes and take the same path as typed keys, so both have
    // the same effect. The result is dropped because there is no key event here to stop.
    bind_edit_menu_as_keys(
        root, cx, [v](AppWindow& win, const ui::Keystroke& k, ui::Window& window, WindowCx& c) {
            (void)v->board.on_key_down(key_input(k));
            drain_drawing_board(win, &window, c);
        });
    // The notice is optional and must be added before the surface to sit between it and the
    // toolbar, since the root stacks its children in a column.
    if (auto notice = render_board_notice(w, view, ViewKind::Drawing, "drawing-board-notice"))
        root.child(std::move(*notice));
    // Added last; with flex_1 the surface takes the height that the toolbar and notice leave.
    return root.child(std::move(surface));
}

}  // namespace ombrix::app
