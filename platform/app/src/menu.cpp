#include "ombrix/platform_app/menu.hpp"

#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <cctype>

namespace ombrix::platform_app {

namespace {

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void add_items(QMenu* menu, const std::vector<MenuItem>& items, ui::NativeWindow& window,
               const ui::Keymap& keymap) {
    for (const auto& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::SystemServices:
                break;  // no such menu on Linux
            case MenuItem::Kind::Submenu:
                add_items(menu->addMenu(q(item.label)), item.items, window, keymap);
                break;
            case MenuItem::Kind::Action: {
                QString label = q(item.label);
                if (auto k = keymap.keystroke_for(item.action))
                    label += "\t" + q(keystroke_label(*k));
                QAction* a = menu->addAction(label);
                ui::AnyAction action = item.action;
                ui::NativeWindow* w = &window;
                QObject::connect(a, &QAction::triggered, a,
                                 [w, action] { w->window().dispatch_action(action); });
                break;
            }
        }
    }
}

}  // namespace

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
    bar->clear();
    for (const auto& m : menus) add_items(bar->addMenu(q(m.name)), m.items, window, keymap);
}

}  // namespace ombrix::platform_app
