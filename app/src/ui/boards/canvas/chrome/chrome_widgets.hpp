#pragma once

// The pieces the canvas board's chrome is built from: its fixed colours,
// the button form, the menu row, the frame every dropdown shares, and the
// listener that keeps presses and wheel turns on a panel away from the
// board below it.

#include <functional>
#include <optional>
#include <string>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/chrome_placement.hpp"
#include "ombrix/ui/div.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app::chrome {

// The chrome keeps one dark look whatever the window's theme, like the
// board it sits on.
namespace color {
inline constexpr uint32_t kCrust = 0x11111b;
inline constexpr uint32_t kMantle = 0x181825;
inline constexpr uint32_t kBase = 0x1e1e2e;
inline constexpr uint32_t kButton = 0x252536;
inline constexpr uint32_t kSurface0 = 0x313244;
inline constexpr uint32_t kSurface1 = 0x45475a;
inline constexpr uint32_t kSurface2 = 0x585b70;
inline constexpr uint32_t kOverlay = 0x6c7086;
inline constexpr uint32_t kSubtext = 0xa6adc8;
inline constexpr uint32_t kText = 0xcdd6f4;
inline constexpr uint32_t kRosewater = 0xf5e0dc;
inline constexpr uint32_t kBlue = 0x89b4fa;
inline constexpr uint32_t kLavender = 0xb4befe;
inline constexpr uint32_t kSky = 0x89dceb;
inline constexpr uint32_t kTeal = 0x94e2d5;
inline constexpr uint32_t kGreen = 0xa6e3a1;
inline constexpr uint32_t kYellow = 0xf9e2af;
inline constexpr uint32_t kPeach = 0xfab387;
inline constexpr uint32_t kRed = 0xf38ba8;
inline constexpr uint32_t kMauve = 0xcba6f7;
inline constexpr uint32_t kRemove = 0x31222c;
inline constexpr uint32_t kRemoveHover = 0x452b39;
}  // namespace color

// The six colour codes of cards and connectors: code, Chinese and English
// name, swatch.
struct ColorPreset {
    const char* code;
    const char* name;
    const char* english;
    uint32_t swatch;
};
inline constexpr ColorPreset kColorPresets[] = {
    {"1", "红色", "Red", 0xf38ba8},    {"2", "橙色", "Orange", 0xfab387},
    {"3", "黄色", "Yellow", 0xf9e2af}, {"4", "绿色", "Green", 0xa6e3a1},
    {"5", "蓝色", "Blue", 0x89b4fa},   {"6", "紫色", "Purple", 0xcba6f7},
};
// The preset's name for a colour text, in Chinese when `zh`; "默认" /
// "Default" for none or any other text.
const char* color_preset_name(const std::optional<std::string>& code, bool zh);

// What a control does: a change of the board model, after which the board's
// requests (writes, focus, redraw) are carried out.
using BoardAction = std::function<void(canvas::BoardModel&)>;

// A click handler running `action` on the board and draining it.
ui::ClickHandler on_board_click(CanvasBoard& board, WindowCx& cx, BoardAction action);

// Makes click handlers for rows that windowed lists build after the frame's
// context is gone; it holds the board and a weak handle to the window.
class BoardClicks {
public:
    BoardClicks(CanvasBoard& board, WindowCx& cx) : board_(&board), window_(cx.weak_entity()) {}

    // Runs `action` on the board model, then drains the board.
    ui::ClickHandler operator()(BoardAction action) const;
    // Runs `f(window state, board, window, context)`, then drains the board.
    using WindowAction = std::function<void(AppWindow&, CanvasBoard&, WindowCx&)>;
    ui::ClickHandler with_window(WindowAction f) const;
    // A left press that stops there (no click of an element around it
    // starts) and runs `action`.
    ui::MouseDownHandler press(BoardAction action) const;

private:
    CanvasBoard* board_;
    ui::WeakEntity<AppWindow> window_;
};

// A panel that keeps the pointer: left presses and wheel turns on it stop
// there and never reach the board below.
ui::Div&& keep_pointer(ui::Div&& panel);

struct ButtonLook {
    uint32_t background = color::kButton;
    uint32_t text = color::kText;
    std::optional<uint32_t> hover;   // none: no hover change
    std::optional<uint32_t> border;  // a 1 px border
    bool bold = false;
    float padding_x = 10;
    float padding_y = 4;
    float radius = 6;
};

// A one-line button with an id, 12 px text and a pointing hand.
ui::Div chrome_button(std::string id, std::string label, const ButtonLook& look,
                      ui::ClickHandler on_click);

// A 16 px round colour swatch with a ring of `ring_width` px in
// `ring_color`.
ui::Div color_swatch(std::string id, uint32_t swatch, float ring_width, uint32_t ring_color,
                     ui::ClickHandler on_click);

// One row of a dropdown menu.
ui::Div menu_action_item(std::string id, std::string label, CanvasBoard& board, WindowCx& cx,
                         BoardAction action);

// Where a dropdown hangs from the surface's top edge.
struct PanelAnchor {
    std::optional<float> left;   // px from the surface's left edge
    std::optional<float> right;  // px from the surface's right edge
};

struct PanelFrame {
    std::string id;
    PanelAnchor anchor;
    float width = 0;
    std::optional<float> max_height;
    uint32_t accent = color::kSurface1;
    float padding = 6;
    float gap = 4;
    // The board surface's width: a left-anchored panel that would reach past
    // its right edge moves left to stay whole (none: as anchored).
    std::optional<float> surface_width;
    // Its top edge, px below the surface's top: canvas::dropdown_top, so
    // that it hangs below the floating selection bar while that is shown.
    float top = canvas::kDropdownGap;
};

// The dropdown frame: at `top`, its accent border, a large shadow, a
// column; keeps the pointer.
ui::Div panel_frame(const PanelFrame& frame);

// `button` noting where it is drawn, as the button that opens `menu`.
ui::Div opens_menu(ui::Div button, CanvasBoard& board, canvas::BoardMenu menu);

// `frame` moved under the toolbar button that opens `menu` and kept on the
// surface; as anchored until that button has been drawn once.
PanelFrame under_menu_button(const CanvasBoard& board, canvas::BoardMenu menu, PanelFrame frame);

// 12 px text in one colour, bold or not.
ui::Div label(std::string text, uint32_t colour, bool bold = false);

}  // namespace ombrix::app::chrome
