// The canvas chrome's shared pieces: buttons, menu rows, the dropdown frame
// and the pointer guard.

#include "ui/boards/canvas/chrome/chrome_widgets.hpp"

#include <algorithm>

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app::chrome {

// A card without a colour and one whose code matches no preset both get the default name, so a
// custom colour is never an error here.
const char* color_preset_name(const std::optional<std::string>& code, bool zh) {
    if (code) {
        for (const ColorPreset& p : kColorPresets) {
            if (*code == p.code) return zh ? p.name : p.english;
        }
    }
    return zh ? "默认" : "Default";
}

// The handler keeps the board's address, not a copy, so the board must outlive the element it is
// attached to.
ui::ClickHandler on_board_click(CanvasBoard& board, WindowCx& cx, BoardAction action) {
    CanvasBoard* b = &board;
    return cx.listener([b, action = std::move(action)](AppWindow& w, const ui::ClickEvent&,
                                                       ui::Window& window, WindowCx& c) {
        // The action only changes the model and leaves requests in it; the drain then carries them
        // out. Swapping the two would leave this click's requests waiting for some later drain.
        action(b->model);
        drain_canvas_board(w, &window, c);
    });
}

// Wraps a model-only action in the wider form, so the drain that must follow it is written once,
// in with_window.
ui::ClickHandler BoardClicks::operator()(BoardAction action) const {
    return with_window(
        [action = std::move(action)](AppWindow&, CanvasBoard& b, WindowCx&) { action(b.model); });
}

ui::ClickHandler BoardClicks::with_window(WindowAction f) const {
    // Copies the board pointer and the window handle instead of capturing `this`, so the handler
    // still works after the BoardClicks that made it is gone.
    return [b = board_, weak = window_, f = std::move(f)](const ui::ClickEvent&, ui::Window& window,
                                                          ui::App& app) {
        weak.update(app, [&](AppWindow& w, WindowCx& c) {
            f(w, *b, c);
            drain_canvas_board(w, &window, c);
        });
    };
}

ui::MouseDownHandler BoardClicks::press(BoardAction action) const {
    return [b = board_, weak = window_, action = std::move(action)](
               const ui::MouseDownEvent&, ui::Window& window, ui::App& app) {
        // Acts on the press rather than the completed click, and stops the event first so that the
        // same press does not also reach the handlers further out.
        app.stop_propagation();
        weak.update(app, [&](AppWindow& w, WindowCx& c) {
            action(b->model);
            drain_canvas_board(w, &window, c);
        });
    };
}

// Covers the left button and the wheel only; presses of other buttons still travel on. Without it,
// a press or scroll over a panel would also reach the elements around it.
ui::Div&& keep_pointer(ui::Div&& panel) {
    return std::move(panel)
        .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                 ui::App& app) { app.stop_propagation(); })
        .on_scroll_wheel(
            [](const ui::ScrollWheelEvent&, ui::Window&, ui::App& app) { app.stop_propagation(); });
}

ui::Div chrome_button(std::string id, std::string text, const ButtonLook& look,
                      ui::ClickHandler on_click) {
    ui::Div button = ui::div()
                         .id(std::move(id))
                         .flex_shrink_0()
                         .px(ui::px(look.padding_x))
                         .py(ui::px(look.padding_y))
                         .rounded(ui::px(look.radius))
                         .bg(ui::rgb(look.background))
                         .text_size(ui::px(12))
                         .text_color(ui::rgb(look.text))
                         .font_weight(look.bold ? 700 : 400)
                         .whitespace_nowrap()
                         .cursor(ui::CursorStyle::PointingHand)
                         .on_click(std::move(on_click))
                         .child(std::move(text));
    if (look.border) button.border_1().border_color(ui::rgb(*look.border));
    if (look.hover) {
        // The colour is copied out because `look` is a reference, often to a temporary, and may be
        // gone when the hover style is applied.
        uint32_t hover = *look.hover;
        button.hover([hover](ui::StyleBuilder& s) { s.bg(ui::rgb(hover)); });
    }
    return button;
}

ui::Div color_swatch(std::string id, uint32_t swatch, float ring_width, uint32_t ring_color,
                     ui::ClickHandler on_click) {
    return ui::div()
        .id(std::move(id))
        .w(ui::px(16))
        .h(ui::px(16))
        .flex_shrink_0()
        .rounded_full()
        .bg(ui::rgb(swatch))
        .border(ui::px(ring_width))
        .border_color(ui::rgb(ring_color))
        .cursor(ui::CursorStyle::PointingHand)
        .on_click(std::move(on_click));
}

ui::Div menu_action_item(std::string id, std::string text, CanvasBoard& board, WindowCx& cx,
                         BoardAction action) {
    // The click goes through on_board_click, so a row's action needs no drain of its own.
    return chrome_button(std::move(id), std::move(text),
                         {.background = color::kBase, .hover = color::kSurface0},
                         on_board_click(board, cx, std::move(action)));
}

ui::Div panel_frame(const PanelFrame& frame) {
    ui::Div panel = ui::div()
                        .id(frame.id)
                        .absolute()
                        .top(ui::px(frame.top))
                        .w(ui::px(frame.width))
                        .p(ui::px(frame.padding))
                        .bg(ui::rgb(color::kMantle))
                        .border_1()
                        .border_color(ui::rgb(frame.accent))
                        .rounded(ui::px(8))
                        .shadow_lg()
                        .flex_col()
                        .gap(ui::px(frame.gap))
                        .text_size(ui::px(12));
    if (frame.anchor.left) {
        float left = *frame.anchor.left;
        if (frame.surface_width) {
            // Keeps a gap of 8 on both sides. With a surface 800 wide and a panel of 300, a left
            // of 600 becomes 492. On a surface only 200 wide the upper bound is -108, and the
            // outer `max` gives 8, so the left edge stays in view and the overflow falls on the
            // right.
            left = std::max(8.0f, std::min(left, *frame.surface_width - frame.width - 8.0f));
        }
        panel.left(ui::px(left));
    }
    // A right anchor is used as given; only the left one is fitted to the surface.
    if (frame.anchor.right) panel.right(ui::px(*frame.anchor.right));
    if (frame.max_height) panel.max_h(ui::px(*frame.max_height));
    return keep_pointer(std::move(panel));
}

ui::Div opens_menu(ui::Div button, CanvasBoard& board, canvas::BoardMenu menu) {
    CanvasBoard* b = &board;
    const auto slot = static_cast<size_t>(menu);
    // An invisible child stretched over the button records its bounds as it is drawn, which
    // under_menu_button reads later. `relative()` makes the button the box that the child fills;
    // without it the child would measure some outer element.
    return std::move(button).relative().child(ui::canvas([b, slot](ui::Bounds bounds, ui::Window&) {
                                                  // The menu's enum value is the index, so a value
                                                  // beyond the array is ignored instead of written
                                                  // past its end.
                                                  if (slot < b->chrome.menu_buttons.size())
                                                      b->chrome.menu_buttons[slot] = bounds;
                                              })
                                                  .absolute()
                                                  .inset_0());
}

PanelFrame under_menu_button(const CanvasBoard& board, canvas::BoardMenu menu, PanelFrame frame) {
    const auto slot = static_cast<size_t>(menu);
    // Until the button has been drawn once there is no position to use, and the frame keeps the
    // anchor its caller gave it.
    if (slot >= board.chrome.menu_buttons.size() || !board.chrome.menu_buttons[slot]) return frame;
    const ui::Bounds& button = *board.chrome.menu_buttons[slot];
    // Button bounds are in window coordinates while the panel is placed within the surface: a
    // button at 500 on a surface starting at 220 gives a left of 280. The whole anchor is
    // replaced, so a right anchor set by the caller is dropped.
    frame.anchor = {.left = button.origin.x - board.model.surface_origin().x};
    // Turns on the fitting in panel_frame, so this has to run before the frame is handed to it.
    frame.surface_width = board.model.viewport_size().x;
    return frame;
}

ui::Div label(std::string text, uint32_t colour, bool bold) {
    return ui::div()
        .text_size(ui::px(12))
        .text_color(ui::rgb(colour))
        .font_weight(bold ? 700 : 400)
        .child(std::move(text));
}

}  // namespace ombrix::app::chrome
