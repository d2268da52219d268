#pragma once

// The application menu bar as data, turned into a Qt menu bar whose items
// raise actions through the window (the focused element's path first,
// then the App's handlers).

#include <string>
#include <vector>

#include "ombrix/ui/action.hpp"
#include "ombrix/ui/color.hpp"
#include "ombrix/ui/native_window.hpp"

namespace ombrix::platform_app {

// The standard edit role an item plays on platforms that have them.
enum class EditRole : unsigned char { None, Undo, Redo, Cut, Copy, Paste, SelectAll };

struct MenuItem {
    enum class Kind : unsigned char { Action, Separator, Submenu, SystemServices };
    Kind kind = Kind::Separator;
    std::string label;
    ui::AnyAction action;
    EditRole role = EditRole::None;
    std::vector<MenuItem> items;  // submenu
    // Shown at the item's right edge ("Ctrl+S"); when empty, the first key
    // bound to the action in the keymap given to `set_menu_bar`.
    std::string shortcut_text;

    template <ui::ActionType A>
    static MenuItem action_item(std::string label, A action, EditRole role = EditRole::None) {
        return {Kind::Action, std::move(label), ui::AnyAction::of(std::move(action)), role, {}};
    }
    static MenuItem separator() { return {}; }
    static MenuItem submenu(std::string label, std::vector<MenuItem> items) {
        return {Kind::Submenu, std::move(label), {}, EditRole::None, std::move(items)};
    }
    // The platform's "Services" menu; Linux has none, so it shows nothing.
    static MenuItem services() {
        return {Kind::SystemServices, "Services", {}, EditRole::None, {}};
    }
};

struct Menu {
    std::string name;
    std::vector<MenuItem> items;
};

// Replaces the window's menu bar. Items show the first key bound to their
// action in `keymap` as a hint; the keys themselves are handled by the
// window, not by Qt shortcuts.
void set_menu_bar(ui::NativeWindow& window, const std::vector<Menu>& menus,
                  const ui::Keymap& keymap);

// The colours of the menu bar and of every menu it opens.
struct MenuPalette {
    ui::Rgba background;
    ui::Rgba text;
    ui::Rgba highlight;  // the item under the pointer or keyboard
    ui::Rgba highlight_text;
    ui::Rgba disabled_text;
    ui::Rgba border;
};

// Colours the window's menu bar and its menus (those made later too), so
// they match the window's theme instead of the desktop style.
void set_menu_palette(ui::NativeWindow& window, const MenuPalette& palette);

// The hint text for a keystroke, "Ctrl+Shift+S".
std::string keystroke_label(const ui::Keystroke& keystroke);

}  // namespace ombrix::platform_app
