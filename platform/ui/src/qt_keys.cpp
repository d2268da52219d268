/*
 * Translates Qt key codes, modifiers and typed text into keystrokes with lower-case key names.
 * Named keys are looked up first, then function keys, letters and other printable ASCII, and last
 * the typed text itself serves as the name. The key name and the typed text are kept apart, so
 * Shift+A gives the key "a" with shift set and the text "A".
 */
#include "qt_keys.hpp"

#include <cctype>

namespace ombrix::ui {

Modifiers modifiers_from_qt(Qt::KeyboardModifiers m) {
    Modifiers out;
    out.control = m & Qt::ControlModifier;
    out.alt = m & Qt::AltModifier;
    out.shift = m & Qt::ShiftModifier;
    out.platform = m & Qt::MetaModifier;
    return out;
}

std::optional<Keystroke> keystroke_from_qt(int key, Qt::KeyboardModifiers m,
                                           const std::string& text) {
    Keystroke k;
    k.modifiers = modifiers_from_qt(m);
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return std::nullopt;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            k.key = "enter";
            break;
        case Qt::Key_Escape:
            k.key = "escape";
            break;
        case Qt::Key_Backspace:
            k.key = "backspace";
            break;
        case Qt::Key_Delete:
            k.key = "delete";
            break;
        case Qt::Key_Tab:
            k.key = "tab";
            break;
        // Qt reports Shift+Tab as a key of its own. It is folded back into "tab", with shift set
        // even if the event's modifiers lack it, so one name covers both.
        case Qt::Key_Backtab:
            k.key = "tab";
            k.modifiers.shift = true;
            break;
        case Qt::Key_Space:
            k.key = "space";
            break;
        case Qt::Key_Up:
            k.key = "up";
            break;
        case Qt::Key_Down:
            k.key = "down";
            break;
        case Qt::Key_Left:
            k.key = "left";
            break;
        case Qt::Key_Right:
            k.key = "right";
            break;
        case Qt::Key_Home:
            k.key = "home";
            break;
        case Qt::Key_End:
            k.key = "end";
            break;
        case Qt::Key_PageUp:
            k.key = "pageup";
            break;
        case Qt::Key_PageDown:
            k.key = "pagedown";
            break;
        case Qt::Key_Insert:
            k.key = "insert";
            break;
        case Qt::Key_Menu:
            k.key = "menu";
            break;
        default:
            // The function keys have consecutive codes, so Key_F5 - Key_F1 + 1 gives 5 and the
            // name "f5".
            if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
                k.key = "f" + std::to_string(key - Qt::Key_F1 + 1);
            } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
                k.key = std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
            } else if (key > 0x20 && key < 0x7f) {
                // Qt's codes in this range are the ASCII characters themselves. Digits and
                // punctuation come through tolower unchanged.
                k.key = std::string(1, static_cast<char>(std::tolower(key)));
            } else if (!text.empty()) {
                // A key outside ASCII, such as a letter of another script, is named by what it
                // types; with no text either there is no keystroke.
                k.key = text;
            } else {
                return std::nullopt;
            }
    }
    // Text the key types: printable only.
    if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f)
        k.key_char = text;
    return k;
}

}  // namespace ombrix::ui
