/*
 * Turns menu data into Qt menus and colours them. The items are walked recursively, and each
 * action item becomes a QAction that dispatches its own copy of the action through the window when
 * triggered. Shortcut hints are plain text worked out during the build, so a later change to the
 * keymap shows up only after set_menu_bar runs again.
 */
#include "ombrix/platform_app/menu.hpp"

#include "qt_text.hpp"

#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <cctype>

namespace ombrix::platform_app {

namespace {

void add_items(QMenu* menu, const std::vector<MenuItem>& items, ui::NativeWindow& window,
               const ui::Keymap& keymap) {
    for (const auto& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            // Nothing is added, so positions in the Qt menu can differ from positions in the item
            // list.
            case MenuItem::Kind::SystemServices:
                break;  // no such menu on Linux
            case MenuItem::Kind::Submenu:
                add_items(menu->addMenu(q(item.label)), item.items, window, keymap);
                break;
            case MenuItem::Kind::Action: {
                QString label = q(item.label);
                // Text given by the caller wins over the keymap, and an action with neither shows
                // its bare label. Qt draws what follows the tab in the shortcut column without
                // registering a shortcut, so a key press is not handled twice.
                if (!item.shortcut_text.empty())
                    label += "\t" + q(item.shortcut_text);
                else if (auto k = keymap.keystroke_for(item.action))
                    label += "\t" + q(keystroke_label(*k));
                QAction* a = menu->addAction(label);
                // The action is copied because the item belongs to the caller's list, which may be
                // gone by the time of the click. The window is held by pointer and must outlive
                // the menu.
                ui::AnyAction action = item.action;
                ui::NativeWindow* w = &window;
                QObject::connect(a, &QAction::triggered, a,
                                 [w, action] { w->window().dispatch_action(action); });
                break;
            }
        }
    }
}

QColor qcolor(const ui::Rgba& c) {
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

QString css(const ui::Rgba& c) {
    // The form is #AARRGGBB with alpha first, which Qt style sheets accept; opaque red becomes
    // "#ffff0000".
    return qcolor(c).name(QColor::HexArgb);
}

}  // namespace

void set_menu_palette(ui::NativeWindow& window, const MenuPalette& p) {
    QMenuBar* bar = window.qt_window()->menuBar();
    // Starting from the current palette keeps the roles that are not set below.
    QPalette pal = bar->palette();
    // Both groups get the same colours, so the bar does not change its look when the window loses
    // focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Window, qcolor(p.background));
        pal.setColor(group, QPalette::Base, qcolor(p.background));
        pal.setColor(group, QPalette::Button, qcolor(p.background));
        pal.setColor(group, QPalette::WindowText, qcolor(p.text));
        pal.setColor(group, QPalette::Text, qcolor(p.text));
        pal.setColor(group, QPalette::ButtonText, qcolor(p.text));
        pal.setColor(group, QPalette::Highlight, qcolor(p.highlight));
        pal.setColor(group, QPalette::HighlightedText, qcolor(p.highlight_text));
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, qcolor(p.disabled_text));
    bar->setPalette(pal);
    // A style sheet reaches the menus the bar opens (its children), also
    // those added after this call, whatever the desktop style draws.
    bar->setStyleSheet(
        QString("QMenuBar { background: %1; color: %2; border-bottom: 1px solid %6; }"
                "QMenuBar::item { background: transparent; padding: 4px 10px; }"
                "QMenuBar::item:selected { background: %3; color: %4; }"
                "QMenu { background: %1; color: %2; border: 1px solid %6; padding: 4px 0; }"
                "QMenu::item { padding: 4px 24px 4px 16px; background: transparent; }"
                "QMenu::item:selected { background: %3; color: %4; }"
                "QMenu::item:disabled { color: %5; }"
                "QMenu::separator { height: 1px; background: %6; margin: 4px 8px; }")
            .arg(css(p.background), css(p.text), css(p.highlight), css(p.highlight_text),
                 css(p.disabled_text), css(p.border)));
}

// Modifiers come out in this fixed order, however the binding was written. Only the first
// character of the key is raised: "s" gives "S" and "enter" gives "Enter". The cast to unsigned
// char is needed because toupper is undefined for negative values, which bytes of non-ASCII text
// can be.
std::string keystroke_label(const ui::Keystroke& k) {
    std::string out;
    if (k.modifiers.control) out += "Ctrl+";
    if (k.modifiers.alt) out += "Alt+";
    if (k.modifiers.shift) out += "Shift+";
    if (k.modifiers.platform) out += "Super+";
    std::string key = k.key;
    if (key.size() == 1)
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    else if (!key.empty())
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return out + key;
}

void set_menu_bar(ui::NativeWindow& window, const std::vector<Menu>& menus,
                  const ui::Keymap& keymap) {
    QMenuBar* bar = window.qt_window()->menuBar();
    // Without this a second call would append its menus to the old ones.
    bar->clear();
    for (const auto& m : menus) add_items(bar->addMenu(q(m.name)), m.items, window, keymap);
}

}  // namespace ombrix::platform_app
