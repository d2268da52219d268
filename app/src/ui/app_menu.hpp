#pragma once

// The window's 39 named actions (namespace app_menu), the seven global key
// bindings and the menu bar built from them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "markdown_editor/edit_menu_actions.hpp"
#include "ombrix/ui/action.hpp"
#include "ombrix/ui/color.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::ui {
class App;
}

namespace ombrix::app::app_menu {

OMBRIX_ACTION(app_menu, QuitApp)
OMBRIX_ACTION(app_menu, OpenSettingsAction)
OMBRIX_ACTION(app_menu, CheckForUpdatesAction)
OMBRIX_ACTION(app_menu, NewFileAction)
OMBRIX_ACTION(app_menu, QuickOpenAction)
OMBRIX_ACTION(app_menu, OpenDailyNoteAction)
OMBRIX_ACTION(app_menu, QuickCaptureAction)
OMBRIX_ACTION(app_menu, SaveFileAction)
OMBRIX_ACTION(app_menu, ExportShareCardAction)
OMBRIX_ACTION(app_menu, OpenVaultAction)
OMBRIX_ACTION(app_menu, OpenRecentAction)
OMBRIX_ACTION(app_menu, OpenRecent0)
OMBRIX_ACTION(app_menu, OpenRecent1)
OMBRIX_ACTION(app_menu, OpenRecent2)
OMBRIX_ACTION(app_menu, OpenRecent3)
OMBRIX_ACTION(app_menu, OpenRecent4)
OMBRIX_ACTION(app_menu, OpenRecent5)
OMBRIX_ACTION(app_menu, OpenRecent6)
OMBRIX_ACTION(app_menu, OpenRecent7)
OMBRIX_ACTION(app_menu, OpenRecent8)
OMBRIX_ACTION(app_menu, OpenRecent9)
OMBRIX_ACTION(app_menu, ClearRecentAction)
// UndoAction, RedoAction, CutAction, CopyAction, PasteAction and
// SelectAllAction: markdown_editor/edit_menu_actions.hpp.
OMBRIX_ACTION(app_menu, FindInVaultAction)
OMBRIX_ACTION(app_menu, CommandPaletteAction)
OMBRIX_ACTION(app_menu, TogglePreviewAction)
OMBRIX_ACTION(app_menu, ToggleSplitPreviewAction)
OMBRIX_ACTION(app_menu, RevealActiveFileAction)
OMBRIX_ACTION(app_menu, ToggleLeftSidebarAction)
OMBRIX_ACTION(app_menu, ToggleRightSidebarAction)
OMBRIX_ACTION(app_menu, ToggleGraphViewAction)
OMBRIX_ACTION(app_menu, ZoomInAction)
OMBRIX_ACTION(app_menu, ZoomOutAction)
OMBRIX_ACTION(app_menu, ResetZoomAction)
OMBRIX_ACTION(app_menu, ShowShortcutsAction)
OMBRIX_ACTION(app_menu, AboutAction)

// The recent-vault action for entry `index` (0 to 9).
std::optional<ui::AnyAction> open_recent_action(size_t index);
// The digit of an OpenRecentN action, none for any other action.
std::optional<size_t> open_recent_index(const ui::AnyAction& action);

// Registers all 41 actions by name.
void register_actions(ui::App& app);
// Names of the 41 actions in the order the root binds them.
std::vector<std::string> action_names();

}  // namespace ombrix::app::app_menu

namespace ombrix::app {

// The seven bindings without a key context: cmd-q, cmd-shift-i, cmd-shift-s,
// cmd-=, cmd-+, cmd--, cmd-0.
std::vector<ui::KeyBinding> global_key_bindings();

// "📁 name — 📁 parent", or "📁 name" when the parent has no name.
std::string recent_vault_label(const std::filesystem::path& vault);

// The menu bar's content, platform-free: labels, actions and roles.
enum class MenuRole : unsigned char { None, Undo, Redo, Cut, Copy, Paste, SelectAll };

struct MenuEntry {
    enum class Kind : unsigned char { Action, Separator, Submenu, Services };
    Kind kind = Kind::Separator;
    std::string label;
    ui::AnyAction action;
    MenuRole role = MenuRole::None;
    std::vector<MenuEntry> items;
    // The item's key binding as shown ("Ctrl+S"), from the window's chord
    // table, the global bindings or the editor's key map; empty when none.
    std::string shortcut;
};

// The colours the menu bar and its menus take from the window's theme.
struct MenuColors {
    ui::Rgba background;
    ui::Rgba text;
    ui::Rgba highlight;  // the item under the pointer
    ui::Rgba highlight_text;
    ui::Rgba disabled_text;
    ui::Rgba border;
    friend bool operator==(const MenuColors&, const MenuColors&) = default;
};

// The menu colours of a theme: the panel colour with the body text, the
// hovered-row colour for the item under the pointer.
MenuColors menu_colors(const ThemeRoles& roles);

struct MenuSpec {
    std::string name;
    std::vector<MenuEntry> items;
};

// The five menus Ombrix, File, Edit, View, Help; "Open Recent" lists the
// first ten of `recent_vaults`. Items carry the shown text of the chord
// that does the same from the keyboard. Labels are English, or Chinese
// when `chinese` is set (the interface language's).
std::vector<MenuSpec> build_menu_bar(const std::vector<std::filesystem::path>& recent_vaults,
                                     bool chinese = false);

}  // namespace ombrix::app
