/*
 * Converts the app's own menu description into the platform's menu types and keeps the installed
 * bar in step with the window. `install_native_menu` builds and sets the bar, and
 * `apply_menu_theme` sets its colours. The two `keep_` functions each do this once at the call,
 * remember what was shown, then observe the window entity and act again only when the colours or
 * the language differ. The observers hold a raw pointer to the native window, so it has to outlive
 * the subscriptions.
 */
#include "ui/native_menu.hpp"

#include <memory>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"

namespace ombrix::app {

namespace {

platform_app::MenuItem to_platform(const MenuEntry& e) {
    using K = MenuEntry::Kind;
    switch (e.kind) {
        case K::Separator:
            return platform_app::MenuItem::separator();
        case K::Services:
            return platform_app::MenuItem::services();
        case K::Submenu: {
            // Children go through this same function, so submenus may nest to any depth.
            std::vector<platform_app::MenuItem> items;
            for (const auto& child : e.items) items.push_back(to_platform(child));
            return platform_app::MenuItem::submenu(e.label, std::move(items));
        }
        case K::Action:
            // Only actions leave the switch; the other kinds have already returned a finished
            // item.
            break;
    }
    platform_app::MenuItem item;
    item.kind = platform_app::MenuItem::Kind::Action;
    item.label = e.label;
    item.action = e.action;
    // The role is carried over by its number, so both role enums must give the same value to the
    // same role.
    item.role = static_cast<platform_app::EditRole>(e.role);
    item.shortcut_text = e.shortcut;
    return item;
}

}  // namespace

std::vector<platform_app::Menu> native_menus(const std::vector<MenuSpec>& menus) {
    std::vector<platform_app::Menu> out;
    for (const auto& app_menu : menus) {
        platform_app::Menu menu{app_menu.name, {}};
        for (const auto& entry : app_menu.items) menu.items.push_back(to_platform(entry));
        out.push_back(std::move(menu));
    }
    return out;
}

void install_native_menu(ui::NativeWindow& window,
                         const std::vector<std::filesystem::path>& recent_vaults,
                         const ui::Keymap& keymap, bool chinese) {
    platform_app::set_menu_bar(window, native_menus(build_menu_bar(recent_vaults, chinese)),
                               keymap);
}

void apply_menu_theme(ui::NativeWindow& window, const ThemeRoles& roles) {
    const MenuColors c = menu_colors(roles);
    platform_app::set_menu_palette(window, {.background = c.background,
                                            .text = c.text,
                                            .highlight = c.highlight,
                                            .highlight_text = c.highlight_text,
                                            .disabled_text = c.disabled_text,
                                            .border = c.border});
}

ui::Subscription keep_menu_theme(ui::NativeWindow& window, ui::App& app,
                                 const ui::Entity<AppWindow>& entity) {
    const ThemeRoles roles = entity.read(app).roles();
    // Shared so that the observer can update it from one call to the next; a copy captured by
    // value would be read-only inside the lambda.
    auto shown = std::make_shared<MenuColors>(menu_colors(roles));
    apply_menu_theme(window, roles);
    ui::NativeWindow* target = &window;
    return app.observe(entity, [target, shown](const ui::Entity<AppWindow>& e, ui::App& a) {
        const ThemeRoles now = e.read(a).roles();
        // The observer runs for any notified change of the window, so equal menu colours end it
        // before the platform is touched.
        if (menu_colors(now) == *shown) return;
        *shown = menu_colors(now);
        apply_menu_theme(*target, now);
    });
}

ui::Subscription keep_menu_language(ui::NativeWindow& window, ui::App& app,
                                    const ui::Entity<AppWindow>& entity,
                                    std::vector<std::filesystem::path> recent_vaults) {
    auto shown = std::make_shared<bool>(prefers_chinese(entity.read(app).appearance->locale));
    // Has to come before the observer is made, which moves `recent_vaults` away. The observer
    // keeps that list as it was at this call; a language switch rebuilds the bar from it, but with
    // the keymap of that moment.
    install_native_menu(window, recent_vaults, app.keymap(), *shown);
    ui::NativeWindow* target = &window;
    return app.observe(entity, [target, shown, recent = std::move(recent_vaults)](
                                   const ui::Entity<AppWindow>& e, ui::App& a) {
        bool chinese = prefers_chinese(e.read(a).appearance->locale);
        if (chinese == *shown) return;
        *shown = chinese;
        install_native_menu(*target, recent, a.keymap(), chinese);
    });
}

}  // namespace ombrix::app
