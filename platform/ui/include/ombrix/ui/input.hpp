#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/geometry.hpp"

namespace ombrix::ui {

enum class MouseButton : unsigned char { Left, Right, Middle, Back, Forward };

// `control` is also what `cmd` means in key bindings on Linux; `platform`
// is the Super key.
struct Modifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;

    friend bool operator==(const Modifiers&, const Modifiers&) = default;
    bool any() const { return control || alt || shift || platform; }
    // The command modifier of bindings written "cmd-…".
    bool secondary() const { return control; }
};

struct MouseDownEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
};

struct MouseUpEvent {
    MouseButton button = MouseButton::Left;
    Point position;
    Modifiers modifiers;
    int click_count = 1;
};

struct MouseMoveEvent {
    Point position;
    std::optional<MouseButton> pressed_button;
    Modifiers modifiers;
    bool dragging() const { return pressed_button.has_value(); }
};

// A completed click: the down and up of the same button on one element.
struct ClickEvent {
    MouseDownEvent down;
    MouseUpEvent up;
    int click_count() const { return up.click_count; }
    const Modifiers& modifiers() const { return up.modifiers; }
};

struct ScrollDelta {
    enum class Unit : unsigned char { Pixels, Lines };
    Unit unit = Unit::Pixels;
    Point value;  // positive y scrolls content up (towards its end)

    // Pixels, taking a line as `line_height` pixels.
    Point pixels(float line_height) const {
        return unit == Unit::Pixels ? value : value * line_height;
    }
};

struct ScrollWheelEvent {
    Point position;
    ScrollDelta delta;
    Modifiers modifiers;
};

// One key with its modifiers. Parsed from text such as "cmd-shift-s",
// "ctrl-`", "alt-enter", "escape"; `cmd` means Control on Linux.
// `key` is lower-case ("a", "enter", "left", "/", "f5"); `key_char` is the
// text the key produces, if any ("A" for shift-a).
struct Keystroke {
    Modifiers modifiers;
    std::string key;
    std::string key_char;

    static core::Result<Keystroke> parse(std::string_view text);
    // The canonical text, "ctrl-shift-s".
    std::string unparse() const;
    // Whether this typed keystroke matches a binding's keystroke. A typed
    // symbol that needs shift ("+") matches a binding written without it.
    bool matches(const Keystroke& binding) const;
};

struct KeyDownEvent {
    Keystroke keystroke;
    bool is_held = false;
};

struct KeyUpEvent {
    Keystroke keystroke;
};

// An input-method event as the platform delivers it: replace `replacement`
// (UTF-16 offsets relative to the cursor) with `commit`, then show
// `preedit` as the open composition with the caret at `preedit_cursor`
// (UTF-16 inside the preedit text).
struct ImeEvent {
    std::string commit;
    std::string preedit;
    std::optional<int> preedit_cursor;
    int replacement_start = 0;
    int replacement_length = 0;
};

}  // namespace ombrix::ui
